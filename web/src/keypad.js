// The on-screen keypad: each key is down while a finger (or the mouse) is
// on it, several at once; a key of two codes (Ctrl and a letter) presses
// both. Keys shared by several keypad keys are down while any holds them.
// Shown on a touch screen, and wherever the player turns it on.
import { releaseGameKeys } from "./bridge.js";
import { $ } from "./dom.js";
import { focusGame } from "./focus.js";
import { key } from "./keys.js";
import { readingLine, showLineField, submitLine, typeIntoLine } from "./line_field.js";
import { noticeOpen } from "./notice.js";
import { keepSetting, setting } from "./storage.js";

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

function press(e) {
  const element = e.target.closest("button[data-codes]");
  if (!element || padHeld.has(e.pointerId)) return;
  e.preventDefault();
  if (readingLine() && !noticeOpen()) {
    // Line input: the key types into the text field instead.
    if (element.dataset.codes === "Enter") submitLine();
    else if (element.textContent.length === 1) typeIntoLine(element.textContent);
    padHeld.set(e.pointerId, { element, codes: [] });
    return;
  }
  const codes = element.dataset.codes.split(" ");
  padHeld.set(e.pointerId, { element, codes });
  holdKeys(element, true, codes);
}

function letGo(e) {
  const held = padHeld.get(e.pointerId);
  if (!held) return;
  padHeld.delete(e.pointerId);
  if (held.codes.length) holdKeys(held.element, false, held.codes);
  else held.element.classList.remove("down");
}

// Every key up: the page lost the focus or went out of sight.
function releaseAll() {
  padHeld.clear();
  codeHolds.clear();
  for (const element of document.querySelectorAll("#keys .down")) element.classList.remove("down");
  releaseGameKeys();
}

const padSetting = "bgz.keypad";
function showPad(on) {
  $("pad").hidden = !on;
  document.body.classList.toggle("pad", on);
  $("pad-toggle").checked = on;
  showLineField();
}

export function setUpKeypad() {
  const keys = $("keys");
  keys.addEventListener("pointerdown", press);
  keys.addEventListener("pointerup", letGo);
  keys.addEventListener("pointercancel", letGo);
  keys.addEventListener("mousedown", (e) => e.preventDefault());  // the keys never take the focus
  keys.addEventListener("contextmenu", (e) => e.preventDefault());  // nor does a long press open a menu
  window.addEventListener("blur", releaseAll);
  document.addEventListener("visibilitychange", () => { if (document.hidden) releaseAll(); });

  const stored = setting(padSetting);
  const touch = navigator.maxTouchPoints > 0 || matchMedia("(any-pointer: coarse)").matches;
  showPad(stored ? stored === "1" : touch);
  $("pad-toggle").addEventListener("change", () => {
    const on = $("pad-toggle").checked;
    keepSetting(padSetting, on ? "1" : "0");
    showPad(on);
    focusGame();
  });
}
