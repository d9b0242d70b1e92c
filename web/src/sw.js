// The service worker: once the page has been visited, its files come from
// a cache, so that it starts and plays with no network. The build writes
// in the files and a hash of them (build_site.mjs): every build is a new
// worker with a cache of its own. The browser looks for a new worker at
// every visit; a new one fetches its build, takes over, and the old cache
// goes, so the next start is the new build.
"use strict";
const build = "BGZ_BUILD";
const files = BGZ_FILES;
const cacheName = "bgz-" + build;

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(cacheName);
    // Revalidated, not taken on trust from the HTTP cache: what the page
    // has just loaded costs a 304.
    await cache.addAll(files.map((f) => new Request(f, { cache: "no-cache" })));
    await self.skipWaiting();
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith("bgz-") && name !== cacheName) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

// The site's own files from the cache; everything else (the update file,
// the website) from the network, as if there were no worker.
self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  let name;
  try {
    name = decodeURIComponent(url.pathname.slice(scope.pathname.length)) || "index.html";
  } catch (e) {
    return;  // a malformed path: the network says what it is
  }
  if (!files.includes(name)) return;
  event.respondWith((async () => {
    const hit = await caches.open(cacheName).then((cache) => cache.match(name));
    return hit || fetch(request);
  })());
});
