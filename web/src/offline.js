// The service worker, once the page has loaded (its caching then costs the
// server's 304s). A new build's worker takes over during a visit: the page
// says the next start is the new build.
import { t } from "./lang.js";
import { overNetwork, sideNote } from "./side_note.js";

export function keepForOffline() {
  if (!overNetwork || !("serviceWorker" in navigator)) return;
  const hadWorker = !!navigator.serviceWorker.controller;
  navigator.serviceWorker.addEventListener("controllerchange", () => {
    if (hadWorker) sideNote("update-note", t("newVersion"));
  });
  window.addEventListener("load", () => {
    navigator.serviceWorker.register("sw.js").catch(() => {});  // e.g. not a secure context
  });
}
