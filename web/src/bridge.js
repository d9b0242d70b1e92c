// The running game (game.js, built by Emscripten) and what the page sends
// it: keys, typed text, and the wake-up of the game waiting for input. The
// game's exports are called directly: ccall would wait for the suspended
// game to finish instead.
import { drawNextWriteAtOnce } from "./terminal.js";
import { after } from "./timer.js";

let game = null;  // the game's module once it runs
let waiters = [];

export const state = {
  running: false,
  pastLogin: false,  // the game has waited for a key: its login is done
};

export function attachGame(module) {
  game = module;
}
export const gameModule = () => game;

function withString(text, f) {
  const size = game.lengthBytesUTF8(text) + 1;
  const pointer = game._malloc(size);
  game.stringToUTF8(text, pointer, size);
  try {
    return f(pointer);
  } finally {
    game._free(pointer);
  }
}

// The game hears of the player's input: the frame it answers with is
// drawn at the next animation frame, not a timer's turn later.
function wake() {
  drawNextWriteAtOnce();
  const w = waiters;
  waiters = [];
  for (const resolve of w) resolve();
}

// A key by its KeyboardEvent.code, down or up; true when the game takes it.
export function sendKey(code, down, repeat) {
  if (!state.running) return false;
  const taken = withString(code, (c) => game._bgz_key(c, down ? 1 : 0, repeat ? 1 : 0));
  wake();
  return !!taken;
}

// A key pressed and let go, as from the keyboard (the replay's buttons).
export function pressKey(code) {
  if (!state.running) return;
  withString(code, (c) => {
    game._bgz_key(c, 1, 0);
    game._bgz_key(c, 0, 0);
  });
  wake();
}

export function sendText(typed) {
  if (!state.running || !typed) return;
  // C1 controls (U+0080 to U+009F) are no text: a pasted CSI would reach
  // the terminal as one.
  withString(typed.replace(/[\u0080-\u009f]/g, ""), (t) => game._bgz_text(t));
  wake();
}

export function releaseGameKeys() {
  if (state.running) game._bgz_release_all();
}

// Resolves on the next input, or after ms when given and none came.
export function nextInput(ms) {
  return new Promise((resolve) => {
    waiters.push(resolve);
    if (ms === undefined) return;
    after(ms, () => {
      const at = waiters.indexOf(resolve);
      if (at >= 0) waiters.splice(at, 1);
      resolve();
    });
  });
}

export function stopped() {
  state.running = false;
  wake();
}

// True while the game waits for a key or a typed line.
export const waiting = () => state.running && waiters.length > 0;
