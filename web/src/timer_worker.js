// The page's timers, kept in a worker: the browser holds the page's own
// timers back after each touch (up to 80 ms), never a worker's. Each
// message { id, ms } is answered with the id once ms have passed.
"use strict";
self.onmessage = (e) => {
  const { id, ms } = e.data;
  setTimeout(() => self.postMessage(id), ms);
};
