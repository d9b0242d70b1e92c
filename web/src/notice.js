// The game's notice: a modal box on the page, closed by its button or by
// the keys that close a message box.
import { $ } from "./dom.js";
import { focusGame } from "./focus.js";

let close = null;  // the open notice's close function
const closingKeys = ["Enter", "NumpadEnter", "Space", "Escape"];

export const noticeOpen = () => close !== null;

// The modal has the keyboard, like a message box's only button; true when
// it takes the key.
export function noticeTakesKey(code, down) {
  if (!close || !down) return false;
  if (closingKeys.includes(code)) close();
  return true;
}

// Resolves once the player closes it.
export function showNotice(text, caption) {
  $("notice-caption").textContent = caption;
  $("notice-text").textContent = text;
  $("notice").hidden = false;
  $("notice-ok").focus();
  return new Promise((resolve) => {
    close = () => {
      close = null;
      $("notice").hidden = true;
      focusGame();
      resolve();
    };
  });
}

export function listenToNotice() {
  $("notice-ok").addEventListener("click", () => { if (close) close(); });
}
