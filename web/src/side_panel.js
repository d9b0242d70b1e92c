// The side panel, where it is a short scroll box (a phone held upright):
// while more of it lies below, its foot says so.
import { $ } from "./dom.js";

function showCue() {
  const side = $("side");
  const more = side.scrollHeight - side.clientHeight - side.scrollTop > 2;
  side.classList.toggle("more", more);
}

export function cueTheSidePanel() {
  const side = $("side");
  side.addEventListener("scroll", showCue, { passive: true });
  new ResizeObserver(showCue).observe(side);
  new MutationObserver(showCue).observe(side, { childList: true, subtree: true, attributes: true });
  showCue();
}
