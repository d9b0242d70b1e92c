// Browser storage, where the page may use it (null where it is refused),
// and the last save code: kept there, or in memory only.
import { $ } from "./dom.js";

export const storage = (() => {
  try {
    const s = window.localStorage;
    s.setItem("bgz.probe", "1");
    s.removeItem("bgz.probe");
    return s;
  } catch (e) {
    return null;
  }
})();

const codeKey = "bgz.userdata";
let memoryCode = null;

function showCode(code) {
  $("code").textContent = code || "(还没有存档)";
  $("copy").disabled = !code;
}

export const savedCode = () => (storage ? storage.getItem(codeKey) : null) || memoryCode;

export function storeCode(code) {
  memoryCode = code;
  if (storage) {
    try {
      storage.setItem(codeKey, code);
    } catch (e) {
      $("storage-note").hidden = false;  // full or refused: memory only
    }
  }
  showCode(code);
}

// A setting of the page's ("1"/"0" and the like), or null.
export const setting = (key) => storage && storage.getItem(key);

export function keepSetting(key, value) {
  if (!storage) return;
  try {
    storage.setItem(key, value);
  } catch (e) {
    // remembered for this page only
  }
}

export function showStoredCode() {
  $("storage-note").hidden = !!storage;
  showCode(savedCode());
  $("copy").addEventListener("click", () => {
    if (navigator.clipboard) navigator.clipboard.writeText(savedCode()).catch(() => {});
  });
}
