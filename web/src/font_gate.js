// The terminal's font comes in parts, each named by a unicode-range
// (fonts/bgz-mono.css): the page loads the first for the login and asks for
// the others, in order, once the login is drawn. Until every part is there,
// the game's output is held back while it holds a character whose part has
// not arrived, and written once it has: no glyph is ever drawn in another
// font, nor any cell measured in one.
import { term } from "./terminal.js";

const font = "16px bgz-mono";
const decoder = new TextDecoder();
let everyPart = false;  // every part of the font is there
let held = [];  // { bytes, text } not written yet, in order
let draining = false;
let restAsked = false;

const parts = () => [...document.fonts].filter((f) => f.family.replace(/"/g, "") === "bgz-mono");

// Writes the held output whose glyphs have arrived, in order, as their
// parts come.
async function drain() {
  draining = true;
  while (held.length) {
    const waiting = held;
    await document.fonts.load(font, waiting.map((w) => w.text).join("")).catch(() => []);
    held = held.slice(waiting.length);
    for (const w of waiting) term.write(w.bytes);
  }
  draining = false;
}

// The parts not loaded yet, one after the other in the style sheet's order
// (the menus' before the rest).
async function loadTheRest() {
  for (const face of parts()) await face.load().catch(() => {});
  everyPart = parts().every((f) => f.status === "loaded");
}

// The game's bytes to the terminal, once their glyphs can be drawn.
export function writeInFont(bytes) {
  if (!restAsked) {
    restAsked = true;
    // Once the first screen is drawn.
    const drawn = term.onRender(() => {
      drawn.dispose();
      loadTheRest();
    });
  }
  if (everyPart && !held.length) {
    term.write(bytes);
    return;
  }
  // Held output goes first: the terminal gets the game's bytes in order.
  const text = decoder.decode(bytes, { stream: true });
  if (!held.length && document.fonts.check(font, text)) {
    term.write(bytes);
    return;
  }
  held.push({ bytes, text });
  if (!draining) drain();
}
