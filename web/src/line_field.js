// Line input. The keyboard goes to the terminal's text field only while
// the game reads a line; otherwise to the plain game area, where no input
// method composes text out of the keys. With the keypad a real text field
// takes the line (a phone shows its keyboard for it); what is typed there
// reaches the game as the terminal's typing would.
import { sendText } from "./bridge.js";
import { $ } from "./dom.js";
import { savedCode } from "./storage.js";

let lineMode = false;
let lineSent = "";  // the field's text as the game has it
const field = () => $("line");

export const readingLine = () => lineMode;
// The page's own field takes the line (the keypad is shown).
export const fieldShown = () => lineMode && !$("line-form").hidden;

export function showLineField() {
  const on = lineMode && !$("pad").hidden;
  if (on && $("line-form").hidden) {
    field().value = "";
    lineSent = "";
  }
  $("line-form").hidden = !on;
  $("type-code").disabled = !lineMode || !savedCode();
}

export function setLineMode(on) {
  lineMode = on;
  showLineField();
}

function syncLine() {
  const now = Array.from(field().value), before = Array.from(lineSent);
  let same = 0;
  while (same < now.length && same < before.length && now[same] === before[same]) ++same;
  lineSent = field().value;
  const typed = "\x7f".repeat(before.length - same) + now.slice(same).join("");
  if (typed) sendText(typed);
}

export function typeIntoLine(typed) {
  field().value += typed;
  syncLine();
}

export function submitLine() {
  syncLine();
  field().value = "";
  lineSent = "";
  sendText("\r");
}

// The phone's keyboard is up: the field has the focus and the window has
// lost a quarter of the height it has had at this width.
const tallest = new Map();  // width -> the most height seen
function showTyping() {
  const height = Math.max(innerHeight, tallest.get(innerWidth) || 0);
  tallest.set(innerWidth, height);
  const up = document.activeElement === field() && innerHeight < height * 0.75;
  document.body.classList.toggle("typing", up);
}

export function listenToLineField() {
  for (const type of ["focus", "blur"]) field().addEventListener(type, showTyping);
  window.addEventListener("resize", showTyping);
  field().addEventListener("input", (e) => { if (!e.isComposing) syncLine(); });
  field().addEventListener("compositionend", syncLine);
  // Its button keeps the focus in the field (and the phone's keyboard up).
  $("line-form").querySelector("button").addEventListener("mousedown", (e) => e.preventDefault());
  $("line-form").addEventListener("submit", (e) => {
    e.preventDefault();
    submitLine();
  });
  $("type-code").addEventListener("click", () => {
    const code = savedCode();
    if (!lineMode || !code) return;
    if (fieldShown()) typeIntoLine(code);
    else sendText(code);
  });
}
