// The keyboard: keys the game takes go to it alone (xterm.js types only in
// line input).
import { sendText } from "./bridge.js";
import { key } from "./keys.js";
import { term } from "./terminal.js";

function onKey(e) {
  const taken = key(e.code, e.type === "keydown", e.repeat);
  if (taken && !e.altKey && !e.metaKey) {
    e.preventDefault();
    e.stopPropagation();
  }
}

export function listenToKeyboard() {
  window.addEventListener("keydown", onKey, true);
  window.addEventListener("keyup", onKey, true);
  term.onData(sendText);
}
