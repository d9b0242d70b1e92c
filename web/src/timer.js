// Waits that end on time while the player touches the screen. After a
// touch the browser holds its timers back for a frame or two (it draws
// first), so a timer alone comes up to 30 ms late on every touch; the
// animation frames keep their pace. A wait ends at its timer or at the
// first animation frame from its due time on, whichever comes first, and
// never before its time.
export function after(ms, done) {
  const due = performance.now() + ms;
  let ended = false;
  const end = () => {
    if (ended) return;
    ended = true;
    clearTimeout(timer);
    done();
  };
  const timer = setTimeout(end, Math.ceil(ms));
  const frame = () => {
    if (ended) return;
    if (performance.now() >= due) end();
    else requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
  return end;
}
