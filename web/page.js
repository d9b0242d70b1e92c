// The page around the game: the terminal (xterm.js) fitted to the window in
// the bundled font, the keyboard and the on-screen keypad, the save code in
// browser storage, the notice modal, the end of a game. The game itself
// (game.js, built by Emscripten) calls Module.bgzPage.
"use strict";
(function () {
  const $ = (id) => document.getElementById(id);
  const params = new URLSearchParams(location.search);

  // ---- Storage: the last save code, or memory only where storage is refused
  const storageKey = "bgz.userdata";
  const storage = (() => {
    try {
      const s = window.localStorage;
      s.setItem("bgz.probe", "1");
      s.removeItem("bgz.probe");
      return s;
    } catch (e) {
      return null;
    }
  })();
  let memoryCode = null;
  function showCode(code) {
    $("code").textContent = code || "(还没有存档)";
    $("copy").disabled = !code;
  }
  function storeCode(code) {
    memoryCode = code;
    if (storage) {
      try {
        storage.setItem(storageKey, code);
      } catch (e) {
        $("storage-note").hidden = false;  // full or refused: memory only
      }
    }
    showCode(code);
  }
  $("storage-note").hidden = !!storage;
  const replays = window.bgzReplays;  // web/replays.js
  showCode(storage ? storage.getItem(storageKey) : memoryCode);
  const savedCode = () => (storage ? storage.getItem(storageKey) : null) || memoryCode;
  $("copy").addEventListener("click", () => {
    if (navigator.clipboard) navigator.clipboard.writeText(savedCode()).catch(() => {});
  });

  // ---- The terminal, in the console's hues, each readable on black
  // (contrast 3:1 at least; a bright colour stays brighter than its dark one)
  const theme = {
    background: "#000000", foreground: "#c0c0c0", cursor: "#c0c0c0",
    black: "#000000", red: "#c80000", green: "#008000", yellow: "#808000",
    blue: "#4848f0", magenta: "#b800b8", cyan: "#008080", white: "#c0c0c0",
    brightBlack: "#808080", brightRed: "#ff0000", brightGreen: "#00ff00", brightYellow: "#ffff00",
    brightBlue: "#7070ff", brightMagenta: "#ff00ff", brightCyan: "#00ffff", brightWhite: "#ffffff",
  };
  const palette = ["black", "red", "green", "yellow", "blue", "magenta", "cyan", "white", "brightBlack", "brightRed",
    "brightGreen", "brightYellow", "brightBlue", "brightMagenta", "brightCyan", "brightWhite"].map((n) => theme[n]);
  const fontFamily = "bgz-mono, 'Noto Sans Mono CJK SC', 'Sarasa Mono SC', 'WenQuanYi Zen Hei Mono', monospace";
  const term = new Terminal({
    cols: 80,
    rows: 31,
    convertEol: true,  // "\n" starts a line, as a terminal's output processing does
    scrollback: 0,
    cursorBlink: false,
    fontSize: 16,
    fontFamily,
    theme,
    allowProposedApi: true,  // the width rule below
  });
  // The game's width rule, a GBK console's: ASCII (and the euro sign) one
  // column, every other glyph two. The game lays its screens out by it.
  term.unicode.register({
    version: "gbk",
    wcwidth(cp) {
      if (cp < 0x20 || (cp >= 0x7f && cp < 0xa0)) return 0;
      return cp < 0x80 || cp === 0x20ac ? 1 : 2;
    },
    charProperties(cp) {
      return this.wcwidth(cp) << 1;  // the width, never joined to the glyph before
    },
  });
  term.unicode.activeVersion = "gbk";

  // The terminal opens once its font is there, so that xterm.js measures
  // its cells in it; a font that cannot load leaves the fallbacks.
  let opened = false;
  const fontLoaded = document.fonts.load("16px bgz-mono", "新W").catch(() => []);
  fontLoaded.then(() => {
    term.open($("terminal"));
    opened = true;
    fit();
    showLoaded();
  });

  // The font follows the window: the largest size at which the whole game
  // screen fits the game's area. Each size tried costs xterm.js a measure
  // and a redraw, so the search starts from a guess: the screen grows
  // almost in proportion with the font (its cells are whole pixels).
  let fittedTo = null;  // the area's size at the last fit
  function fit(force) {
    const screen = opened && term.element.querySelector(".xterm-screen");
    const area = $("game");
    if (!screen || !area.clientWidth || !area.clientHeight) return;
    const areaSize = area.clientWidth + "x" + area.clientHeight;
    if (force !== true && areaSize === fittedTo) return;
    fittedTo = areaSize;
    const fits = (size) => {
      term.options.fontSize = size;
      return screen.offsetWidth <= area.clientWidth && screen.offsetHeight <= area.clientHeight;
    };
    const tenths = (size) => Math.min(96, Math.max(4, Math.round(size * 10) / 10));
    const now = term.options.fontSize;
    const scale = Math.min(area.clientWidth / screen.offsetWidth, area.clientHeight / screen.offsetHeight);
    let size = tenths(Math.floor(now * scale * 10) / 10);
    while (size > 4 && !fits(size)) size = tenths(size - 0.1);
    for (let tries = 0; tries < 30 && size < 96 && fits(tenths(size + 0.1)); ++tries) size = tenths(size + 0.1);
    fits(size);
  }
  new ResizeObserver(fit).observe($("game"));
  document.fonts.addEventListener("loadingdone", () => fit(true));  // new metrics, same area

  // Timings of the frames, for the browser tests' measurements.
  const frames = [];
  term.onRender(() => {
    const now = performance.now();
    for (let i = frames.length - 1; i >= 0 && frames[i].rendered === null; --i) frames[i].rendered = now;
  });

  // ---- Input: the game waits on nextInput(); every event wakes it.
  // The game's exports are called directly: ccall would wait for the
  // suspended game to finish instead.
  function withString(text, f) {
    const size = Module.lengthBytesUTF8(text) + 1;
    const pointer = Module._malloc(size);
    Module.stringToUTF8(text, pointer, size);
    try {
      return f(pointer);
    } finally {
      Module._free(pointer);
    }
  }
  let waiters = [];
  function wake() {
    const w = waiters;
    waiters = [];
    for (const resolve of w) resolve();
  }
  let running = false;
  let pastLogin = false;  // the game has waited for a key: its login is done
  let notice = null;  // the open notice's close function
  const closesNotice = ["Enter", "NumpadEnter", "Space", "Escape"];

  // A key by its KeyboardEvent.code, from the keyboard or the keypad; true
  // when the game takes it.
  function key(code, down, repeat) {
    if (notice) {
      // The modal has the keyboard, like a message box's only button; the
      // game still hears keys let go (the one that opened the box).
      if (down) {
        if (closesNotice.includes(code)) notice();
        return true;
      }
    }
    if (!running) return false;
    const taken = withString(code, (c) => Module._bgz_key(c, down ? 1 : 0, repeat ? 1 : 0));
    wake();
    return !!taken || !!notice;
  }
  function text(typed) {
    if (!running) return;
    // C1 controls (U+0080 to U+009F) are no text: a pasted CSI would reach
    // the terminal as one.
    withString(typed.replace(/[\u0080-\u009f]/g, ""), (t) => Module._bgz_text(t));
    wake();
  }
  function onKey(e) {
    const taken = key(e.code, e.type === "keydown", e.repeat);
    if (taken && !e.altKey && !e.metaKey) {
      e.preventDefault();
      e.stopPropagation();  // xterm.js types only in line input
    }
  }
  window.addEventListener("keydown", onKey, true);
  window.addEventListener("keyup", onKey, true);
  term.onData(text);

  // ---- The keypad: each key is down while a finger (or the mouse) is on
  // it, several at once; a key of two codes (Ctrl and a letter) presses
  // both. Keys shared by several keypad keys are down while any holds them.
  const padHeld = new Map();  // pointer -> { element, codes pressed }
  const codeHolds = new Map();  // code -> keypad keys holding it
  function holdKeys(element, down, codes) {
    element.classList.toggle("down", down);
    for (const code of down ? codes : [...codes].reverse()) {
      const holds = (codeHolds.get(code) || 0) + (down ? 1 : -1);
      if (holds < 0) continue;
      codeHolds.set(code, holds);
      if (holds === (down ? 1 : 0)) key(code, down, false);
    }
  }
  $("keys").addEventListener("pointerdown", (e) => {
    const element = e.target.closest("button[data-codes]");
    if (!element || padHeld.has(e.pointerId)) return;
    e.preventDefault();
    if (lineMode && !notice) {
      // Line input: the key types into the text field instead.
      if (element.dataset.codes === "Enter") submitLine();
      else if (element.textContent.length === 1) typeIntoLine(element.textContent);
      padHeld.set(e.pointerId, { element, codes: [] });
      return;
    }
    const codes = element.dataset.codes.split(" ");
    padHeld.set(e.pointerId, { element, codes });
    holdKeys(element, true, codes);
  });
  for (const type of ["pointerup", "pointercancel"]) {
    $("keys").addEventListener(type, (e) => {
      const held = padHeld.get(e.pointerId);
      if (!held) return;
      padHeld.delete(e.pointerId);
      if (held.codes.length) holdKeys(held.element, false, held.codes);
      else held.element.classList.remove("down");
    });
  }
  $("keys").addEventListener("mousedown", (e) => e.preventDefault());  // the keys never take the focus
  $("keys").addEventListener("contextmenu", (e) => e.preventDefault());  // nor does a long press open a menu

  function releaseAll() {
    padHeld.clear();
    codeHolds.clear();
    for (const element of document.querySelectorAll("#keys .down")) element.classList.remove("down");
    if (running) Module._bgz_release_all();
  }
  window.addEventListener("blur", releaseAll);
  document.addEventListener("visibilitychange", () => { if (document.hidden) releaseAll(); });

  // ---- Line input. The keyboard goes to the terminal's text field only
  // while the game reads a line; otherwise to the plain game area, where no
  // input method composes text out of the keys. With the keypad a real text
  // field takes the line (a phone shows its keyboard for it); what is typed
  // there reaches the game as the terminal's typing would.
  let lineMode = false;
  let lineSent = "";  // the field's text as the game has it
  const field = $("line");
  function showLineField() {
    const on = lineMode && !$("pad").hidden;
    if (on && $("line-form").hidden) {
      field.value = "";
      lineSent = "";
    }
    $("line-form").hidden = !on;
    $("type-code").disabled = !lineMode || !savedCode();
  }
  function syncLine() {
    const now = Array.from(field.value), before = Array.from(lineSent);
    let same = 0;
    while (same < now.length && same < before.length && now[same] === before[same]) ++same;
    lineSent = field.value;
    const typed = "\x7f".repeat(before.length - same) + now.slice(same).join("");
    if (typed) text(typed);
  }
  function typeIntoLine(typed) {
    field.value += typed;
    syncLine();
  }
  function submitLine() {
    syncLine();
    field.value = "";
    lineSent = "";
    text("\r");
  }
  field.addEventListener("input", (e) => { if (!e.isComposing) syncLine(); });
  field.addEventListener("compositionend", syncLine);
  $("line-form").addEventListener("submit", (e) => {
    e.preventDefault();
    submitLine();
  });
  $("type-code").addEventListener("click", () => {
    const code = savedCode();
    if (!lineMode || !code) return;
    if (!$("line-form").hidden) typeIntoLine(code);
    else text(code);
  });

  // Shown on a touch screen, and wherever the player turns it on.
  const padSetting = "bgz.keypad";
  const stored = storage && storage.getItem(padSetting);
  const touch = navigator.maxTouchPoints > 0 || matchMedia("(any-pointer: coarse)").matches;
  function showPad(on) {
    $("pad").hidden = !on;
    document.body.classList.toggle("pad", on);
    $("pad-toggle").checked = on;
    showLineField();
  }
  showPad(stored ? stored === "1" : touch);
  $("pad-toggle").addEventListener("change", () => {
    const on = $("pad-toggle").checked;
    if (storage) {
      try {
        storage.setItem(padSetting, on ? "1" : "0");
      } catch (e) {
        // remembered for this page only
      }
    }
    showPad(on);
    focusGame();
  });

  function focusGame() {
    if (lineMode && !$("line-form").hidden) field.focus({ preventScroll: true });
    else if (lineMode && opened) term.focus();
    else $("game").focus({ preventScroll: true });
  }
  // A click anywhere but in a text field gives the keys back to the game
  // (while a box is open on the page, its button keeps them).
  document.addEventListener("click", (e) => {
    if (!$("notice").hidden || !$("ended").hidden) return;
    if (e.target.closest("textarea, input:not([type=checkbox])")) return;
    focusGame();
  });

  window.addEventListener("beforeunload", (e) => {
    if (!running || !pastLogin || replays.replaying()) return;
    e.preventDefault();  // ask first: the game in progress would be lost
    e.returnValue = "";
  });

  function ended(status, why) {
    running = false;
    wake();
    why = why || replays.endedText(status);
    $("ended-text").textContent = why || (status === 0 ? "游戏已结束。" : "游戏已结束(状态 " + status + ")。");
    $("ended").hidden = false;
    $("restart").focus();
  }
  // A new game, also after a replay: the page without its fragment.
  $("restart").addEventListener("click", () => location.replace(location.href.split("#")[0]));
  $("notice-ok").addEventListener("click", () => { if (notice) notice(); });

  // ---- What the game calls
  const page = {
    open(cols, rows) {
      running = true;
      if (term.cols !== cols || term.rows !== rows) {
        term.resize(cols, rows);
        fit(true);  // the same area, a screen of other cells
      }
      showLoaded();
      focusGame();
    },
    write(bytes) {
      frames.push({ written: performance.now(), rendered: null });
      if (frames.length > 4000) frames.splice(0, 2000);
      term.write(bytes);
    },
    lineMode(on) {
      lineMode = on;
      showLineField();
      focusGame();
    },
    // Resolves on the next input, or after ms when given and none came.
    nextInput(ms) {
      if (!lineMode) pastLogin = true;
      return new Promise((resolve) => {
        waiters.push(resolve);
        if (ms === undefined) return;
        setTimeout(() => {
          const at = waiters.indexOf(resolve);
          if (at >= 0) waiters.splice(at, 1);
          resolve();
        }, Math.ceil(ms));
      });
    },
    // Timers count whole milliseconds: rounding up never wakes the game
    // before its time (the game keeps its cadence from the due times).
    sleep(ms) {
      return new Promise((resolve) => setTimeout(resolve, Math.ceil(ms)));
    },
    notice(text, caption) {
      $("notice-caption").textContent = caption;
      $("notice-text").textContent = text;
      $("notice").hidden = false;
      $("notice-ok").focus();
      return new Promise((resolve) => {
        notice = () => {
          notice = null;
          $("notice").hidden = true;
          focusGame();
          resolve();
        };
      });
    },
    // The body of url, at most its first maxBytes (the rest is never
    // read); null on any failure. The time limit covers the whole request,
    // body included.
    async fetchLimited(url, timeoutMs, maxBytes) {
      const abort = new AbortController();
      const timer = setTimeout(() => abort.abort(), timeoutMs);
      try {
        const response = await fetch(url, { signal: abort.signal, cache: "no-store", credentials: "omit" });
        if (!response.ok || !response.body) return null;
        const reader = response.body.getReader();
        const body = new Uint8Array(maxBytes);
        let length = 0;
        for (;;) {
          const { done, value } = await reader.read();
          if (done) break;
          const part = value.subarray(0, maxBytes - length);
          body.set(part, length);
          length += part.length;
          if (length >= maxBytes) {
            reader.cancel().catch(() => {});
            break;
          }
        }
        return body.subarray(0, length);
      } catch (e) {
        return null;
      } finally {
        clearTimeout(timer);
        abort.abort();
      }
    },
    openUrl(url) {
      window.open(url, "_blank", "noopener");
    },
    saved(code) {
      storeCode(code);
      showLineField();
    },
    recorded(bytes) {
      replays.recorded(bytes);
    },
    ended(status) {
      ended(status);
    },
  };

  // ---- The test hooks: the visible rows as text, and timings
  // The cells the glyphs of text are drawn in, where the screen first shows
  // it; null when it does not.
  function cellsOf(text) {
    const buffer = term.buffer.active;
    const glyphs = [...text].length;
    for (let y = 0; y < term.rows; ++y) {
      const line = buffer.getLine(buffer.viewportY + y);
      const at = line ? line.translateToString(true).indexOf(text) : -1;
      if (at < 0) continue;
      const found = [];
      let chars = 0;
      for (let x = 0; x < term.cols && found.length < glyphs; ++x) {
        const cell = line.getCell(x);
        if (cell.getWidth() === 0) continue;  // the right half of a wide glyph
        if (chars >= at) found.push({ x, cell });
        chars += Math.max(1, cell.getChars().length);
      }
      return found;
    }
    return null;
  }
  window.bgz = {
    screen() {
      const buffer = term.buffer.active;
      const rows = [];
      for (let y = 0; y < term.rows; ++y) {
        const line = buffer.getLine(buffer.viewportY + y);
        rows.push(line ? line.translateToString(true).replace(/ +$/, "") : "");
      }
      return rows;
    },
    // The colour ("#rrggbb") the first glyph of text is drawn in, or null
    // when the screen does not show the text.
    colourOf(text) {
      const cells = cellsOf(text);
      if (!cells) return null;
      return cells[0].cell.isFgPalette() ? palette[cells[0].cell.getFgColor()] : theme.foreground;
    },
    // The cells of text's glyphs as [column, width], or null.
    cellsOf(text) {
      const cells = cellsOf(text);
      return cells && cells.map((c) => [c.x, c.cell.getWidth()]);
    },
    // True while the game waits for a key or a typed line.
    waiting() {
      return running && waiters.length > 0;
    },
    frames() {
      return frames.slice();
    },
    // The sixteen console colours as the terminal draws them.
    palette() {
      return palette.slice();
    },
  };

  // ---- Loading: the game area shows how much of the game has arrived
  // (site.js counts the bytes of the wasm as they come).
  let gameArrived = false;
  function showProgress(loaded, total) {
    const kb = (n) => Math.round(n / 1024) + " KB";
    const known = total >= loaded && total > 0;
    $("loading-bytes").textContent = known ? `${kb(loaded)} / ${kb(total)}` : kb(loaded);
    if (known) {
      $("loading-bar").max = total;
      $("loading-bar").value = loaded;
    }
  }
  function showLoaded() {
    if (opened && running) $("loading").hidden = true;
    else if (gameArrived) $("loading-bytes").textContent = opened ? "启动中…" : "字体加载中…";
  }
  // ---- Start the game: the website (site.js says which ?site= may
  // name), ?fetch-timeout=SEC the update check's time limit, as the
  // terminal build's options do.
  const args = window.bgzSite.websiteArgs(params);
  if (params.has("fetch-timeout")) args.push("--fetch-timeout", params.get("fetch-timeout"));
  // A key pressed and let go, as from the keyboard (the replay's buttons).
  function pressKey(code) {
    if (!running) return;
    withString(code, (c) => {
      Module._bgz_key(c, 1, 0);
      Module._bgz_key(c, 0, 0);
    });
    wake();
  }
  replays.attach({ storage, ended, pressKey, focusGame });
  // The game starts once replays.js has read the page's link, if any.
  window.Module = {
    noInitialRun: true,
    onRuntimeInitialized() {
      replays.start(args).then((run) => run && Module.callMain(run));
    },
    bgzPage: page,
    print: (text) => console.log(text),
    printErr: (text) => {
      console.warn(text);
      if (!running && $("ended").hidden) ended(2, text);  // the game refused to start
    },
    onAbort: (what) => ended(-1, "游戏出错了:" + what),
  };
  window.bgzSite.loadGame({
    progress: showProgress,
    loaded() {
      gameArrived = true;
      showLoaded();
    },
    failed: () => ended(-1, "game.js 加载失败"),
  });
})();
