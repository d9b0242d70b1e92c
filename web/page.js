// The page around the game: the terminal (xterm.js), the keyboard, the save
// code in browser storage, the notice modal, the end of a game. The game
// itself (game.js, built by Emscripten) calls Module.bgzPage.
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
  $("copy").addEventListener("click", () => {
    const code = $("code").textContent;
    if (navigator.clipboard) navigator.clipboard.writeText(code).catch(() => {});
    focusGame();
  });

  // ---- The terminal, in the console's colours
  const theme = {
    background: "#000000", foreground: "#c0c0c0", cursor: "#c0c0c0",
    black: "#000000", red: "#800000", green: "#008000", yellow: "#808000",
    blue: "#000080", magenta: "#800080", cyan: "#008080", white: "#c0c0c0",
    brightBlack: "#808080", brightRed: "#ff0000", brightGreen: "#00ff00", brightYellow: "#ffff00",
    brightBlue: "#0000ff", brightMagenta: "#ff00ff", brightCyan: "#00ffff", brightWhite: "#ffffff",
  };
  const palette = ["black", "red", "green", "yellow", "blue", "magenta", "cyan", "white", "brightBlack", "brightRed",
    "brightGreen", "brightYellow", "brightBlue", "brightMagenta", "brightCyan", "brightWhite"].map((n) => theme[n]);
  const term = new Terminal({
    cols: 80,
    rows: 31,
    convertEol: true,  // "\n" starts a line, as a terminal's output processing does
    scrollback: 0,
    cursorBlink: false,
    fontSize: 16,
    fontFamily: "'Noto Sans Mono CJK SC', 'Sarasa Mono SC', 'WenQuanYi Zen Hei Mono', 'DejaVu Sans Mono', monospace",
    theme,
  });
  term.open($("terminal"));

  // The font follows the window: the whole game screen always fits.
  function fit() {
    const screen = document.querySelector("#terminal .xterm-screen");
    const area = $("game");
    if (!screen || !screen.offsetWidth || !screen.offsetHeight) return;
    const scale = Math.min(area.clientWidth / screen.offsetWidth, area.clientHeight / screen.offsetHeight);
    const size = Math.max(6, Math.floor(term.options.fontSize * scale * 0.97 * 10) / 10);
    if (Math.abs(size - term.options.fontSize) >= 0.1) term.options.fontSize = size;
  }
  window.addEventListener("resize", () => requestAnimationFrame(fit));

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
  let notice = null;  // the open notice's close function
  const closesNotice = ["Enter", "NumpadEnter", "Space", "Escape"];

  function onKey(e) {
    const down = e.type === "keydown";
    if (notice) {
      // The modal has the keyboard, like a message box's only button; the
      // game still hears keys let go (the one that opened the box).
      if (!e.altKey && !e.metaKey) e.preventDefault();
      if (down) {
        if (closesNotice.includes(e.code)) notice();
        return;
      }
    }
    if (!running) return;
    const taken = withString(e.code, (code) => Module._bgz_key(code, down ? 1 : 0, e.repeat ? 1 : 0));
    if (taken && !e.altKey && !e.metaKey) {
      e.preventDefault();
      e.stopPropagation();  // xterm.js types only in line input
    }
    wake();
  }
  window.addEventListener("keydown", onKey, true);
  window.addEventListener("keyup", onKey, true);
  term.onData((data) => {
    if (!running) return;
    withString(data, (text) => Module._bgz_text(text));
    wake();
  });
  function releaseAll() {
    if (running) Module._bgz_release_all();
  }
  window.addEventListener("blur", releaseAll);
  document.addEventListener("visibilitychange", () => { if (document.hidden) releaseAll(); });
  // The keyboard goes to the terminal's text field only while the game
  // reads a line; otherwise to the plain game area, where no input method
  // composes text out of the keys.
  let lineMode = false;
  function focusGame() {
    if (lineMode) term.focus();
    else $("game").focus({ preventScroll: true });
  }
  document.addEventListener("mousedown", (e) => {
    if (!e.target.closest("button, #code")) setTimeout(focusGame);
  });

  window.addEventListener("beforeunload", (e) => {
    if (!running || replays.replaying()) return;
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

  // ---- What the game calls
  const page = {
    open(cols, rows) {
      term.resize(cols, rows);
      running = true;
      $("status").textContent = "";
      fit();
      requestAnimationFrame(fit);
      focusGame();
    },
    write(bytes) {
      frames.push({ written: performance.now(), rendered: null });
      if (frames.length > 4000) frames.splice(0, 2000);
      term.write(bytes);
    },
    lineMode(on) {
      lineMode = on;
      focusGame();
    },
    // Resolves on the next input, or after ms when given and none came.
    nextInput(ms) {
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
    // The body of url; null on any failure, and when it is longer than
    // maxBytes (reading stops there). The time limit covers the whole
    // request, body included.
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
          if (length + value.length > maxBytes) {
            reader.cancel().catch(() => {});
            return null;
          }
          body.set(value, length);
          length += value.length;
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
    },
    recorded(bytes) {
      replays.recorded(bytes);
    },
    ended(status) {
      ended(status);
    },
  };

  // ---- The test hooks: the visible rows as text, and timings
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
      const buffer = term.buffer.active;
      for (let y = 0; y < term.rows; ++y) {
        const line = buffer.getLine(buffer.viewportY + y);
        const at = line ? line.translateToString(true).indexOf(text) : -1;
        if (at < 0) continue;
        let chars = 0;
        for (let x = 0; x < term.cols; ++x) {
          const cell = line.getCell(x);
          if (cell.getWidth() === 0) continue;  // the right half of a wide glyph
          if (chars >= at) return cell.isFgPalette() ? palette[cell.getFgColor()] : theme.foreground;
          chars += Math.max(1, cell.getChars().length);
        }
      }
      return null;
    },
    // True while the game waits for a key or a typed line.
    waiting() {
      return running && waiters.length > 0;
    },
    frames() {
      return frames.slice();
    },
  };

  // ---- Start the game: ?site=URL sets the website, ?fetch-timeout=SEC
  // the update check's time limit, as the terminal build's options do.
  const args = [];
  for (const name of ["site", "fetch-timeout"]) {
    if (params.has(name)) args.push("--" + name, params.get(name));
  }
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
  const script = document.createElement("script");
  script.src = "game.js";
  script.onerror = () => ended(-1, "game.js 加载失败");
  document.body.appendChild(script);
})();
