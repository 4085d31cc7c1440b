// What the browser tests and benchmarks share: the site served on 127.0.0.1 by a server of
// their own, headless Chromium (the system's) driven by playwright-core, tavro-replay's pictures,
// and the canvas read back pixel by pixel.
import { after, before } from "node:test";
import { execFileSync } from "node:child_process";
import { createReadStream, existsSync, mkdirSync, statSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { extname, join, normalize } from "node:path";
import { chromium } from "playwright-core";

import { readPng } from "./png.mjs";

export const siteDir = process.env.TAVRO_SITE_DIR ?? "build-web/site";
export const replayTool = process.env.TAVRO_REPLAY ?? "build/tavro-replay";
export const workDir = process.env.TAVRO_BROWSER_WORK ?? "build-web/browser-tests";
mkdirSync(workDir, { recursive: true });

const kTypes = {
  ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
  ".json": "application/manifest+json", ".webmanifest": "application/manifest+json",
  ".png": "image/png",
};

// An init script: the program's own object, kept as window.tavroModule when the page makes it
// (its key queue, tavroKeys, is emptied one key a poll by the program's reads).
export const keepModule = () => {
  let make;
  Object.defineProperty(window, "createTavro", {
    configurable: true,
    get: () => make,
    set: (f) => { make = (m) => { window.tavroModule = m; return f(m); }; },
  });
};

// Serves the site on a port the system chooses; counts the bytes it sends.
export async function startServer() {
  const served = { bytes: 0 };
  // Addresses as long as a browser sends (a shared flight's link may take a megabyte or two).
  const server = createServer({ maxHeaderSize: 4 << 20 }, (request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, "http://x").pathname));
    const file = join(siteDir, path === "/" ? "index.html" : path);
    if (!file.startsWith(normalize(siteDir)) || !existsSync(file) || !statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    const size = statSync(file).size;
    served.bytes += size;
    response.writeHead(200, {
      "Content-Type": kTypes[extname(file)] ?? "application/octet-stream",
      "Content-Length": size,
      "Cache-Control": "no-store",
    });
    createReadStream(file).pipe(response);
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}/`,
    served,
    close: () => new Promise((resolve) => { server.closeAllConnections(); server.close(resolve); }),
  };
}

// The site's server and a browser for one test file: started before its tests, stopped after.
export function siteAndBrowser() {
  const site = {};
  before(async () => {
    site.server = await startServer();
    site.browser = await startBrowser();
  });
  after(async () => {
    await site.browser?.close();
    await site.server?.close();
  });
  return site;
}

export async function startBrowser() {
  return chromium.launch({
    executablePath: process.env.TAVRO_CHROMIUM ?? "/usr/bin/chromium",
    // Root has no user namespaces for Chromium's sandbox here.
    args: ["--no-sandbox", "--disable-gpu", ...(process.env.TAVRO_CHROMIUM_FLAGS ?? "").split(" ").filter(Boolean)],
  });
}

// A page at that address; its errors fail the test that reads `errors`.
export async function openPage(browser, url, viewport = { width: 960, height: 720 }) {
  const page = await browser.newPage({ viewport });
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await page.goto(url);
  return { page, errors };
}

export async function waitForState(page, state, timeout = 30000) {
  await page.waitForFunction(
    (s) => document.getElementById("screen").dataset.state === s, state, { timeout });
}

// The canvas's pixels as RGBA, with its size.
export async function canvasPixels(page) {
  const { width, height, data } = await page.evaluate(() => {
    const c = document.getElementById("screen");
    const pixels = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
    return { width: c.width, height: c.height, data: Array.from(pixels) };
  });
  return { width, height, rgba: Uint8Array.from(data) };
}

// tavro-replay's --png-end picture of a key script (lines "PASS KEY") stopped inside poll
// `passes`, and its --link query (with its "?").
export function replayed(name, scriptLines, passes) {
  const keys = join(workDir, `${name}.keys`);
  const png = join(workDir, `${name}.png`);
  writeFileSync(keys, scriptLines.map((line) => line + "\n").join(""));
  execFileSync(replayTool, ["--keys", keys, "--passes", String(passes), "--png-end", png],
               { stdio: ["ignore", "ignore", "ignore"] });
  const link = execFileSync(replayTool, ["--keys", keys, "--passes", String(passes), "--link"])
                   .toString().trim();
  return { picture: readPng(png), link };
}

// The first pixel where two pictures differ, or null.
export function firstDifference(a, b) {
  if (a.width !== b.width || a.height !== b.height) {
    return `size ${a.width}x${a.height} against ${b.width}x${b.height}`;
  }
  for (let i = 0; i < a.rgba.length; i += 4) {
    for (let k = 0; k < 4; k++) {
      if (a.rgba[i + k] !== b.rgba[i + k]) {
        const x = (i / 4) % a.width, y = Math.floor(i / 4 / a.width);
        return `pixel (${x}, ${y}): ${a.rgba.slice(i, i + 4)} against ${b.rgba.slice(i, i + 4)}`;
      }
    }
  }
  return null;
}

// The helicopter's band: the bounding box of the pixels below the title that are not background.
export async function bandBox(page) {
  const { width, height, rgba } = await canvasPixels(page);
  const corner = 4 * (width * height - 1);
  const background = rgba.slice(corner, corner + 3).join();  // the bottom-right pixel is paper
  let box = null;
  for (let y = 56; y < height; y++) {
    for (let x = 0; x < width; x++) {
      if (rgba.slice(4 * (y * width + x), 4 * (y * width + x) + 3).join() === background) continue;
      box = box ?? { left: x, right: x, top: y, bottom: y };
      box.left = Math.min(box.left, x); box.right = Math.max(box.right, x);
      box.top = Math.min(box.top, y); box.bottom = Math.max(box.bottom, y);
    }
  }
  return box;
}

export async function boxAfter(page, before) {
  for (let tries = 0; tries < 100; tries++) {
    const box = await bandBox(page);
    if (JSON.stringify(box) !== JSON.stringify(before)) return box;
    await page.waitForTimeout(20);
  }
  return before;
}
