// Waits that end on time while the player touches the screen. After a
// touch the browser holds the page's timers back (it draws first), so a
// timer alone comes up to 80 ms late on every touch. A wait ends at the
// first of: a timer in a worker (timer_worker.js, held back by nothing),
// its own timer, the first animation frame from its due time on; never
// before its time.
let worker = null;
const waits = new Map();  // id -> end
let lastId = 0;
try {
  worker = new Worker("timer_worker.js");
  worker.onmessage = (e) => {
    const end = waits.get(e.data);
    if (end) end(true);
  };
  worker.onerror = () => { worker = null; };  // e.g. a page opened from disk: the other two
} catch (e) {
  worker = null;
}

export function after(ms, done) {
  const due = performance.now() + ms;
  const id = ++lastId;
  let ended = false;
  let timer = 0;
  const end = (fromWorker) => {
    if (ended) return;
    if (performance.now() < due) {
      // A timer rounds its time; the rest comes with the others.
      if (fromWorker) waits.delete(id);
      return;
    }
    ended = true;
    waits.delete(id);
    clearTimeout(timer);
    done();
  };
  if (worker) {
    waits.set(id, end);
    worker.postMessage({ id, ms: Math.ceil(ms) });
  }
  timer = setTimeout(end, Math.ceil(ms));
  const frame = () => {
    if (ended) return;
    end(false);
    if (!ended) requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
}
