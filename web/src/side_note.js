// A line of its own in the page's side panel, shown with this text.
export function sideNote(id, text) {
  let p = document.getElementById(id);
  if (!p) {
    p = document.createElement("p");
    p.id = id;
    p.className = "note";
    (document.getElementById("side") || document.body).appendChild(p);
  }
  p.textContent = text;
  p.hidden = false;
}

// Over the network (not a page opened from disk).
export const overNetwork = location.protocol === "http:" || location.protocol === "https:";
