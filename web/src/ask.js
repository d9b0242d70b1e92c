// A question in the page, in a box of its own over the game: resolves to
// true for the first answer, false for the second (or Escape).
export function ask(text, yes, no) {
  const overlay = document.createElement("div");
  overlay.className = "overlay";
  overlay.id = "ask";
  const box = document.createElement("div");
  box.className = "box";
  box.setAttribute("role", "alertdialog");
  box.setAttribute("aria-modal", "true");
  const p = document.createElement("p");
  p.textContent = text;
  box.appendChild(p);
  const buttons = [yes, no].map((label, i) => {
    const b = document.createElement("button");
    b.type = "button";
    b.textContent = label;
    b.className = i === 0 ? "ask-yes" : "ask-no";
    box.appendChild(b);
    return b;
  });
  overlay.appendChild(box);
  document.body.appendChild(overlay);
  buttons[1].focus();
  return new Promise((resolve) => {
    const answer = (value) => (e) => {
      e.stopPropagation();
      overlay.remove();
      window.removeEventListener("keydown", escape, true);
      resolve(value);
    };
    const escape = (e) => {
      if (e.code !== "Escape") return;
      answer(false)(e);
      e.preventDefault();
    };
    buttons[0].addEventListener("click", answer(true));
    buttons[1].addEventListener("click", answer(false));
    window.addEventListener("keydown", escape, true);
  });
}
