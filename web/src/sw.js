// The service worker: once the page has been visited, its files come from
// a cache, so that it starts and plays with no network. The build writes
// in the files, each with the hash of its bytes, and a hash of them all
// (build_site.mjs): every build is a new worker with a cache of its own. The
// browser looks for a new worker at every visit; a new one fetches its
// build, takes over, and the old cache goes, so the next start is the new
// build. A file that is not the build's (a site deployed half-way) fails
// the install: the old worker stays, and the next visit tries again.
"use strict";
const build = "BGZ_BUILD";
const hashes = BGZ_FILES;
const files = Object.keys(hashes);
// Named by the site's place as well as its build: two copies of the site
// on one origin keep a cache each.
const scopeTag = "@" + self.registration.scope;
const cacheName = "bgz-" + build + scopeTag;

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    // Revalidated, not taken on trust from the HTTP cache (what the page
    // has just loaded costs a 304), and each checked against its hash.
    const responses = await Promise.all(files.map(async (f) => {
      const response = await fetch(new Request(f, { cache: "no-cache", integrity: hashes[f] }));
      if (!response.ok) throw new Error(f + ": " + response.status);
      return [f, response];
    }));
    const cache = await caches.open(cacheName);
    await Promise.all(responses.map(([f, response]) => cache.put(f, response)));
    await self.skipWaiting();
  })().catch(async (e) => {
    await caches.delete(cacheName);
    throw e;
  }));
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith("bgz-") && name.endsWith(scopeTag) && name !== cacheName) await caches.delete(name);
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
