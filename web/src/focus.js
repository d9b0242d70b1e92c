// Where the keys go: the page's line field or the terminal while the game
// reads a line, the plain game area otherwise.
import { $ } from "./dom.js";
import { fieldShown, readingLine } from "./line_field.js";
import { isOpened, term } from "./terminal.js";

export function focusGame() {
  if (fieldShown()) $("line").focus({ preventScroll: true });
  else if (readingLine() && isOpened()) term.focus();
  else $("game").focus({ preventScroll: true });
}

// A click anywhere but in a text field gives the keys back to the game
// (while a box is open on the page, its button keeps them).
export function listenForClicks() {
  document.addEventListener("click", (e) => {
    if (!$("notice").hidden || !$("ended").hidden) return;
    if (e.target.closest("textarea, input:not([type=checkbox])")) return;
    // 填入 fills the page's field without focusing it: that would open the
    // phone's keyboard for nothing.
    if (fieldShown() && e.target.closest("#type-code")) return;
    focusGame();
  });
}
