// The page's service worker: it keeps the page's files, one cache a build, so the page plays
// offline after a first visit. web/stamp_worker.mjs writes the build's name and its files, each
// with the digest of its content, into the copy in the page's folder. A new build's worker takes
// over as soon as it has its files, and the caches of other builds go; the page then loads
// itself again if the player has not begun, or says that New run starts the new build.
'use strict';

const BUILD = 'numblitz-unstamped';
const FILES = {};

const scope = () => new URL(self.registration.scope);
const kept = (file) => Object.prototype.hasOwnProperty.call(FILES, file);
// The file a path of the page's folder names ('' is the page itself), or null.
const fileOf = (url) => {
  const base = scope();
  if (url.origin !== base.origin || !url.pathname.startsWith(base.pathname)) return null;
  const path = url.pathname.slice(base.pathname.length);
  const file = path === '' ? 'index.html' : path;
  return kept(file) ? file : null;
};

// A first visit downloads each file once: what the page has just loaded is in the browser's
// HTTP cache (the page itself under the address it was opened at, query and all), and the
// worker takes it from there when its digest is this build's. Anything else (not kept, or kept
// of another build) comes from the network, past that cache.
const addresses = async (file) => {
  if (file !== 'index.html') return [file];
  const pages = await self.clients.matchAll({ type: 'window', includeUncontrolled: true });
  const opened = pages.map((p) => new URL(p.url)).filter((url) => fileOf(url) === file)
    .map((url) => url.href.replace(/#.*$/, ''));
  return opened.concat([file]);
};
const fetchKept = async (file) => {
  const integrity = FILES[file];
  for (const address of await addresses(file)) {
    try {
      const response = await fetch(address, { cache: 'force-cache', integrity });
      if (response.ok) return response;
    } catch (notThisBuild) {
      // another build's copy, or none: the next address, then the network
    }
  }
  const response = await fetch(file, { cache: 'reload', integrity });
  if (!response.ok) throw new Error(`${file}: HTTP ${response.status}`);
  return response;
};

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(BUILD)
    .then((cache) => Promise.all(Object.keys(FILES).map((file) =>
      fetchKept(file).then((response) => cache.put(file, response)))))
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
  const file = fileOf(new URL(request.url));
  if (file === null) return;
  event.respondWith(caches.open(BUILD)
    .then((cache) => cache.match(file))
    .then((response) => response || fetch(request)));
});
