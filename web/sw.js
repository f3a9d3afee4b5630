// The service worker: keeps one build of the site in a cache named after that build and serves
// the pages it controls from there alone, so the game plays offline and never mixes two builds.
// The site's assembly puts kBuild (the build's hash) and kFiles (each file the site serves, with
// the SHA-256 of its content) just after "use strict".
"use strict";

// The cache of this build's files.
const kCache = `pathloom-${kBuild}`;

// The hexadecimal SHA-256 of bytes.
async function Sha256(bytes) {
  const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes));
  return Array.from(digest, (byte) => byte.toString(16).padStart(2, "0")).join("");
}

// Installing fetches every file of the build, checks each against its hash (a server halfway
// through replacing the site would otherwise hand over two builds' files) and keeps them all
// together, or none: the install fails and the browser tries again at a later visit.
self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const responses = await Promise.all(Object.entries(kFiles).map(async ([name, hash]) => {
      const response = await fetch(name, { cache: "no-cache" });
      const body = await response.clone().arrayBuffer();
      if (!response.ok || await Sha256(body) !== hash) {
        throw new Error(`${name} is not the file of build ${kBuild}`);
      }
      return [name, response];
    }));
    const cache = await caches.open(kCache);
    await Promise.all(responses.map(([name, response]) => cache.put(name, response)));
    // The page loads all its files as it opens and nothing later, and every build's files but
    // the page have names of their own: the new build can take over at once.
    await self.skipWaiting();
  })());
});

// Once this build is in charge, the caches of earlier builds go.
self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith("pathloom-") && name !== kCache) await caches.delete(name);
    }
  })());
});

// The game's page (at any query, such as a test's ?clock=) and its files come from this build's
// cache; the worker leaves every other request alone (other pages of the site, a server's API),
// and the browser makes it as if there were no worker.
self.addEventListener("fetch", (event) => {
  const { request } = event;
  const url = new URL(request.url);
  if (request.method !== "GET" || url.origin !== location.origin) return;
  const scope = new URL(self.registration.scope).pathname;
  const name = url.pathname.startsWith(scope) ? url.pathname.slice(scope.length) : null;
  const kept = name === "" ? "index.html" : name;
  if (kept === null || !Object.hasOwn(kFiles, kept)) return;
  event.respondWith((async () => {
    const cache = await caches.open(kCache);
    return await cache.match(kept) ?? fetch(request);
  })());
});
