// The offline copy of the game: every file of the build, cached when the page is first opened.
// Online, each file still comes from the network (and refreshes the copy), so a new build is
// played whole as soon as it is served; offline, the copy starts the game.
'use strict';

// Raised whenever the list below or the way files are kept changes; older caches are deleted.
const VERSION = 1;
const CACHE = 'quorvel-v' + VERSION;
const FILES = [
  './',
  'index.html',
  'page.js',
  'page.css',
  'manifest.webmanifest',
  'icons/quorvel-128.png',
  'icons/quorvel-256.png',
  'icons/quorvel-512.png',
  'icons/quorvel.svg',
  'quorvel.js',
  'quorvel.wasm',
  'quorvel.data',
];

self.addEventListener('install', (event) => {
  event.waitUntil(
    caches.open(CACHE)
      .then((cache) => cache.addAll(FILES.map((file) => new Request(file, { cache: 'reload' }))))
      .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(
        names.filter((name) => name.startsWith('quorvel-') && name !== CACHE)
          .map((name) => caches.delete(name))))
      .then(() => self.clients.claim()));
});

// Files are kept without their query: ?autoplay=fly and the like are the same page.
async function fromNetworkElseCopy(request) {
  const cache = await caches.open(CACHE);
  const key = new URL(request.url);
  key.search = '';
  try {
    const response = await fetch(request);
    if (response.ok) await cache.put(key.href, response.clone());
    return response;
  } catch (error) {
    const copy = await cache.match(key.href);
    if (copy) return copy;
    throw error;
  }
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  if (new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fromNetworkElseCopy(request));
});
