// The loading display: how much of the game has arrived (the bytes of the
// wasm as they come), then what it waits for, until the game runs.
import { $ } from "./dom.js";
import { t } from "./lang.js";

let gameArrived = false;

// Of the whole: the wasm's size, which the build writes into the page (the
// length a server sends is the compressed one).
export function showProgress(loaded) {
  const total = Number($("loading-bytes").dataset.total) || 0;
  const kb = (n) => Math.round(n / 1024) + " KB";
  const known = total >= loaded && total > 0;
  $("loading-bytes").textContent = known ? `${kb(loaded)} / ${kb(total)}` : kb(loaded);
  if (known) {
    $("loading-bar").max = total;
    $("loading-bar").value = loaded;
  }
}

export function gameHasArrived() {
  gameArrived = true;
}

export function showLoaded(opened, running) {
  if (opened && running) $("loading").hidden = true;
  else if (gameArrived) $("loading-bytes").textContent = t(opened ? "starting" : "fontLoading");
}
