// The page's service worker: keeps the page's files in a cache named after the build's version
// (a hash of the files, stamped in by web/stamp_page.cmake) and answers the page's requests
// from it, so the game opens without the network. A new build is a new version: its worker
// fills a cache of its own, takes over at once and removes the caches of older builds. The save
// lives in IndexedDB, which none of this touches.
const VERSION = '@RUNNER_VERSION@';
const CACHE = 'runner-' + VERSION;
// The page's files, by their paths from here, separated by commas.
const FILES = '@RUNNER_FILES@'.split(',');

self.addEventListener('install', (event) => {
  // Checked with the server, so a cache holds one build; what the page has just downloaded
  // comes from the browser's HTTP cache once the server confirms it is current.
  const requests = FILES.map((file) => new Request(file, { cache: 'no-cache' }));
  event.waitUntil(
    caches
      .open(CACHE)
      .then((cache) => cache.addAll(requests))
      .then(() => self.skipWaiting()),
  );
});

// A page that is already running loaded all its files when it started (the loader fetches them
// together at once), so taking it over does not mix two builds.
self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((keys) =>
        Promise.all(
          keys
            .filter((key) => key.startsWith('runner-') && key !== CACHE)
            .map((key) => caches.delete(key)),
        ),
      )
      .then(() => self.clients.claim()),
  );
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    caches
      .open(CACHE)
      .then((cache) => cache.match(request, { ignoreSearch: true, ignoreVary: true }))
      .then((cached) => cached || fetch(request)),
  );
});
