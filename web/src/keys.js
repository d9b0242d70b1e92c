// A key by its KeyboardEvent.code, from the keyboard or the keypad, to the
// open notice or to the game; true when one of them takes it. The game
// still hears keys let go while a notice is open (the one that opened it).
import { sendKey } from "./bridge.js";
import { noticeOpen, noticeTakesKey } from "./notice.js";

export function key(code, down, repeat) {
  if (noticeTakesKey(code, down)) return true;
  return sendKey(code, down, repeat) || noticeOpen();
}
