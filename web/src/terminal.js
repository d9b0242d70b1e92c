// The terminal (xterm.js) the game draws in: the game's width rule, the
// bundled font, and the font size that fits the game's area.
import { $ } from "./dom.js";
import { loadScript } from "./load_script.js";
import { fontFamily, theme } from "./theme.js";

// xterm.js is a script of its own (xterm.js, which defines bgzXterm), so
// that the page's own script, a tenth of its size, arrives and counts the
// game's bytes while the library is still on its way.
export let term = null;

// Resolves once the terminal exists (not yet open).
export async function createTerminal() {
  await loadScript("xterm.js");
  term = new window.bgzXterm.Terminal({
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
}

let opened = false;
export const isOpened = () => opened;

// The terminal opens once its font is there, so that xterm.js measures its
// cells in it; a font that cannot load leaves the fallbacks. Resolves once
// it is open.
export function openWhenFontLoads() {
  return document.fonts.load("16px bgz-mono", "新W").catch(() => []).then(() => {
    term.open($("terminal"));
    opened = true;
    fit();
    new ResizeObserver(fit).observe($("game"));
    document.fonts.addEventListener("loadingdone", () => fit(true));  // new metrics, same area
  });
}

// The font follows the window: the largest size at which the whole game
// screen fits the game's area. Each size tried costs xterm.js a measure and
// a redraw, so the search starts from a guess: the screen grows almost in
// proportion with the font (its cells are whole pixels).
let fittedTo = null;  // the area's size at the last fit
export function fit(force) {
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

// The next write is parsed at once (xterm.js parses writes on a timer's
// turn, but at once after the player's input) and so drawn at the next
// animation frame. The empty input reaches no one (onData's "" is dropped).
export function drawNextWriteAtOnce() {
  if (term) term.input("", true);
}

// A screen of other cells, fitted to the same area.
export function resizeScreen(cols, rows) {
  if (term.cols === cols && term.rows === rows) return;
  term.resize(cols, rows);
  fit(true);
}
