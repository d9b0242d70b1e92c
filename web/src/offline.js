// The service worker, once the page has loaded (its caching then costs the
// server's 304s). A new build's worker takes over during a visit: the page
// says the next start is the new build.
import { overNetwork, sideNote } from "./side_note.js";

export function keepForOffline() {
  if (!overNetwork || !("serviceWorker" in navigator)) return;
  const hadWorker = !!navigator.serviceWorker.controller;
  navigator.serviceWorker.addEventListener("controllerchange", () => {
    if (hadWorker) sideNote("update-note", "新版本已下载:下次打开页面时使用。");
  });
  window.addEventListener("load", () => {
    navigator.serviceWorker.register("sw.js").catch(() => {});  // e.g. not a secure context
  });
}
