// How the page shows the picture, read back from screenshots at devicePixelRatio 1 and 2:
// ?scale=integer gives every source pixel the same block of whole device pixels, the largest
// that fit and the nearest to 4:3; ?look=crt gives every block its lit lines, its darker gap
// and its colour's brightness; the canvas itself keeps the plain picture.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { join } from "node:path";

import { canvasPixels, siteAndBrowser, workDir } from "./harness.mjs";
import { readPng } from "./png.mjs";

const site = siteAndBrowser();

// The page flying at that size, its canvas's plain picture, the canvas's place in device
// pixels, and a screenshot of the page.
async function shown(query, viewport, dpr, name) {
  const context = await site.browser.newContext({ viewport, deviceScaleFactor: dpr });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await page.goto(site.server.url + query);
  await page.waitForFunction(() => Number(document.getElementById("screen").dataset.passes) > 100);
  // The picture stands still while the helicopter hovers but for its rotor: read the canvas
  // and the screen in one frame.
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
  const plain = await canvasPixels(page);
  const rect = await page.$eval("#screen", (c) => {
    const r = c.getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
  const overlay = await page.$("#screen-crt");
  const file = join(workDir, name);
  await page.screenshot({ path: file });
  await context.close();
  const at = (v) => v * dpr;
  return { plain, overlay: overlay !== null, errors, screen: readPng(file),
           rect: { left: at(rect.left), top: at(rect.top), width: at(rect.width), height: at(rect.height) } };
}

const pixel = (img, x, y) => {
  const i = 4 * (y * img.width + x);
  return [img.rgba[i], img.rgba[i + 1], img.rgba[i + 2]];
};

// Source pixels whose rotor changed between the canvas read and the screenshot are skipped:
// only the rows of the helicopter may differ, and most of the picture must be checked.
function blocks(plain, rect, check) {
  const across = rect.width / plain.width, down = rect.height / plain.height;
  let failures = 0, checked = 0, first = "";
  for (let sy = 0; sy < plain.height; sy++) {
    for (let sx = 0; sx < plain.width; sx++) {
      const why = check(pixel(plain, sx, sy), rect.left + sx * across, rect.top + sy * down,
                        across, down);
      checked++;
      if (why !== null && failures++ === 0) first = `block (${sx}, ${sy}): ${why}`;
    }
  }
  return { failures, checked, first };
}

describe("whole pixels", () => {
  const cases = [
    { name: "desktop, devicePixelRatio 1", viewport: { width: 960, height: 720 }, dpr: 1, pair: [3, 3] },
    { name: "desktop, devicePixelRatio 2", viewport: { width: 960, height: 720 }, dpr: 2, pair: [6, 6] },
    { name: "phone, devicePixelRatio 2", viewport: { width: 390, height: 844 }, dpr: 2, pair: [2, 2] },
  ];
  for (const c of cases) {
    test(`?scale=integer, ${c.name}: every source pixel ${c.pair[0]} x ${c.pair[1]} device pixels`, async () => {
      const s = await shown("?scale=integer", c.viewport, c.dpr, `integer-${c.dpr}-${c.viewport.width}.png`);
      assert.deepEqual(s.errors, []);
      assert.equal(s.overlay, false, "the plain look draws nothing over the canvas");
      assert.deepEqual([s.rect.width, s.rect.height], [320 * c.pair[0], 200 * c.pair[1]]);
      assert.ok(Number.isInteger(s.rect.left) && Number.isInteger(s.rect.top), JSON.stringify(s.rect));
      // Centred across; down, the lines under it keep their room.
      assert.ok(Math.abs(s.rect.left - (c.viewport.width * c.dpr - s.rect.width) / 2) <= 1);
      const result = blocks(s.plain, s.rect, (colour, left, top, across, down) => {
        for (let y = top; y < top + down; y++) {
          for (let x = left; x < left + across; x++) {
            const got = pixel(s.screen, x, y);
            if (got.join() !== colour.join()) return `(${x}, ${y}) is ${got}, not ${colour}`;
          }
        }
        return null;
      });
      // The rotor may turn between the two reads: at most its rows' blocks differ.
      assert.ok(result.failures <= 2 * 40 * 8, `${result.failures} blocks differ; ${result.first}`);
    });
  }
});

describe("the monitor's look", () => {
  const cases = [
    { name: "devicePixelRatio 1, 3 x 3", dpr: 1 },
    { name: "devicePixelRatio 2, 6 x 6", dpr: 2 },
  ];
  for (const c of cases) {
    test(`?look=crt&scale=integer, ${c.name}: lit lines, a darker gap, each colour as bright`, async () => {
      const s = await shown("?look=crt&scale=integer", { width: 960, height: 720 }, c.dpr, `crt-${c.dpr}.png`);
      assert.deepEqual(s.errors, []);
      assert.equal(s.overlay, true);
      const result = blocks(s.plain, s.rect, (colour, left, top, across, down) => {
        const gapRows = Math.floor(down / 3);
        const sum = [0, 0, 0];
        let lit = 0, gap = 0;
        for (let y = top; y < top + down; y++) {
          for (let x = left; x < left + across; x++) {
            const got = pixel(s.screen, x, y);
            for (let k = 0; k < 3; k++) sum[k] += got[k];
            const light = got[0] + got[1] + got[2];
            if (y >= top + down - gapRows) gap += light; else lit += light;
          }
        }
        const n = across * down;
        for (let k = 0; k < 3; k++) {
          if (Math.abs(sum[k] / n - colour[k]) > 0.1 * 255) {
            return `channel ${k} mean ${sum[k] / n}, its colour ${colour[k]}`;
          }
        }
        const litMean = lit / (across * (down - gapRows)), gapMean = gap / (across * gapRows);
        if (colour.some((v) => v > 0) && !(gapMean < 0.8 * litMean)) {
          return `no darker gap: ${gapMean} against ${litMean}`;
        }
        return null;
      });
      assert.ok(result.failures <= 2 * 40 * 8, `${result.failures} blocks wrong; ${result.first}`);
      // The canvas itself is the plain picture: the title's paper is the background's red.
      assert.deepEqual(pixel(s.plain, 319, 199), [0xaa, 0, 0]);
    });
  }
});
