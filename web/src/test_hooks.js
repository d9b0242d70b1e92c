// What the browser tests read of the page, installed only when they ask
// for it (window.bgzTestHooks set before the page runs): the visible rows
// as text, the colours and cells of a text, whether the game waits, and
// the times each frame was written and drawn.
import { gameModule, waiting } from "./bridge.js";
import { palette, theme } from "./theme.js";
import { term } from "./terminal.js";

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

function timeFrames() {
  const frames = [];
  const write = term.write.bind(term);
  term.write = (data, callback) => {
    frames.push({ written: performance.now(), rendered: null });
    if (frames.length > 4000) frames.splice(0, 2000);
    write(data, callback);
  };
  term.onRender(() => {
    const now = performance.now();
    for (let i = frames.length - 1; i >= 0 && frames[i].rendered === null; --i) frames[i].rendered = now;
  });
  return frames;
}

export function installTestHooks() {
  if (window.bgzTestHooks !== true) return;
  const frames = timeFrames();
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
    waiting,
    frames() {
      return frames.slice();
    },
    // The size of the game's memory (the wasm heap), in bytes.
    heapBytes() {
      const game = gameModule();
      return game && game.HEAPU8 ? game.HEAPU8.buffer.byteLength : 0;
    },
    // The width of a cell on the screen, in CSS pixels.
    cellWidth() {
      return term.element.querySelector(".xterm-screen").getBoundingClientRect().width / term.cols;
    },
    // The sixteen console colours as the terminal draws them.
    palette() {
      return palette.slice();
    },
  };
}
