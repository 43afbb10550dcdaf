// The page's service worker: it keeps the page's files, one cache a build, so the page plays
// offline after a first visit. web/stamp_worker.mjs writes the build's name and its files into
// the copy in the page's folder. A new build's worker takes over as soon as it has its files, and
// the caches of other builds go; a page already open goes on with the program it has, and the
// next load (New run) is the new build.
'use strict';

const BUILD = 'numblitz-unstamped';
const FILES = [];

const scope = () => new URL(self.registration.scope);

self.addEventListener('install', (event) => {
  // Past any HTTP cache: the files of this build, not what a cache kept of the last one.
  event.waitUntil(caches.open(BUILD)
    .then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: 'reload' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('numblitz-') && n !== BUILD)
      .map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// The page's own files come from the build's cache, whatever the query (the command line is in
// it); anything else goes to the network as it would without a worker.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  const base = scope();
  if (url.origin !== base.origin || !url.pathname.startsWith(base.pathname)) return;
  const path = url.pathname.slice(base.pathname.length);
  const file = path === '' ? 'index.html' : path;
  if (!FILES.includes(file)) return;
  event.respondWith(caches.open(BUILD)
    .then((cache) => cache.match(file))
    .then((kept) => kept || fetch(request)));
});
