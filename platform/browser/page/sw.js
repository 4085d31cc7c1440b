// The page's service worker: every file of the site kept in a cache at install, so that a page
// opened once plays with no network. Online, each file comes from the network (and the cache is
// brought up to date); offline, from the cache. Any address of the page (a shared flight's
// ?keys=...) is the same page.
"use strict";

const kCache = "tavro-site";
const kSite = ["./", "index.html", "picture.js", "page.js", "tavro.js", "tavro.wasm", "manifest.webmanifest",
               "icon-192.png", "icon-512.png"];

self.addEventListener("install", (event) => {
  // From the browser's own cache where the server allows it: the page has just loaded them.
  const requests = kSite.map((file) => new Request(file, { cache: "force-cache" }));
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(requests))
                                     .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(self.clients.claim());
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(kCache);
    try {
      const response = await fetch(request);
      if (response.ok) await cache.put(request.mode === "navigate" ? "./" : request, response.clone());
      return response;
    } catch (error) {
      const kept = await cache.match(request.mode === "navigate" ? "./" : request, { ignoreSearch: true });
      if (kept) return kept;
      throw error;
    }
  })());
});
