// The page in headless Chromium: replayed flights against tavro-replay pixel for pixel, keys
// typed on the page, the end of the program, and addresses the page refuses.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { join } from "node:path";

import {
  bandBox, boxAfter, canvasPixels, firstDifference, openPage, replayed, siteAndBrowser,
  waitForState, workDir,
} from "./harness.mjs";

const site = siteAndBrowser();

// A flight with every wrap and long tilts, and keys that the program ignores but the link must
// carry: characters that the address encodes, a control code, a scan code; a key every `apart`
// passes.
function wrapsAndTilts(apart = 1) {
  const lines = [];
  let pass = 2;
  const keys = (key, count) => {
    for (let i = 0; i < count; i++, pass += apart) lines.push(`${pass} ${key}`);
  };
  keys("p", 66);  // right edge: 30 + 63 * 4 passes 280, wraps to 0
  keys("q", 33);  // top edge: 60 - 31 * 2 wraps to 160
  keys("o", 8);   // left edge: 12 - 4 * 4 wraps to 280
  keys("a", 22);  // bottom edge: 160 + 2 * 1 wraps to 0
  for (const odd of [",", "%", "&", "+", "#", "byte:3", "scan:72", ":", "O"]) keys(odd, 1);
  pass += 120;    // the tilt runs down while hovering
  keys("p", 3);
  return lines;
}

// A short flight right and up under the title, tilted at its end: the README's picture.
function firstFlight() {
  const lines = [];
  for (let i = 0; i < 14; i++) lines.push(`${2 + 2 * i} p`);
  for (let i = 0; i < 6; i++) lines.push(`${30 + 2 * i} q`);
  return lines;
}

describe("a flight as a link", () => {
  const flights = [
    { name: "title", lines: [], passes: 1 },
    { name: "wraps-and-tilts", lines: wrapsAndTilts(), passes: 330 },
    { name: "still-tilted", lines: wrapsAndTilts(), passes: 140 },
    { name: "first-flight", lines: firstFlight(), passes: 60, screenshot: "browser-page.png" },
    // Presses at one pass come out at that pass and the next; the script's order is not the
    // passes' order; a press at the stopping poll or later never comes.
    { name: "same-pass", lines: ["9 a", "4 p", "4 p", "4 q", "30 p", "31 p"], passes: 30 },
    // At its pace the picture is drawn at each of about 40 refreshes, each time only where it
    // changed, over every wrap's clearing: the stop shows what all of them left.
    { name: "wraps-and-tilts at its pace", lines: wrapsAndTilts(9), passes: 1400, paced: true },
  ];
  for (const flight of flights) {
    test(`${flight.name}: the canvas shows tavro-replay's picture of poll ${flight.passes}`, async () => {
      const { picture, link } = replayed(flight.name.replaceAll(" ", "-"), flight.lines, flight.passes);
      const speed = flight.paced ? "" : "&speed=max";
      const { page, errors } = await openPage(site.browser, `${site.server.url}${link}${speed}`);
      await waitForState(page, "stopped");
      const shown = await canvasPixels(page);
      assert.equal(firstDifference(shown, picture), null);
      const passes = await page.$eval("#screen", (c) => c.dataset.passes);
      assert.equal(passes, String(flight.passes));
      if (flight.screenshot) await page.screenshot({ path: join(workDir, flight.screenshot) });
      assert.deepEqual(errors, []);
      await page.close();
    });
  }
});

describe("played by hand", () => {
  test("typed keys move the helicopter: p 4 pixels right, a 2 pixels down", async () => {
    const { page, errors } = await openPage(site.browser, site.server.url);
    await waitForState(page, "running");
    await page.waitForFunction(() => Number(document.getElementById("screen").dataset.passes) > 100);
    await page.focus("#screen");
    const start = await bandBox(page);
    assert.deepEqual(start, { left: 30, right: 67, top: 60, bottom: 90 });
    await page.keyboard.press("p");
    const right = await boxAfter(page, start);
    assert.deepEqual(right, { ...start, right: start.right + 4 });
    await page.keyboard.press("a");
    const down = await boxAfter(page, right);
    assert.deepEqual(down, { ...right, bottom: right.bottom + 2 });
    await page.keyboard.press("P");  // no folding of case: nothing moves
    await page.waitForTimeout(200);
    assert.deepEqual(await bandBox(page), down);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("x ends the program: the text screen is shown and the page says so", async () => {
    const { page, errors } = await openPage(site.browser, site.server.url);
    await waitForState(page, "running");
    await page.waitForFunction(() => Number(document.getElementById("screen").dataset.passes) > 10);
    await page.focus("#screen");
    await page.keyboard.press("x");
    await waitForState(page, "ended", 5000);
    const shown = await canvasPixels(page);
    assert.deepEqual([shown.width, shown.height], [640, 200]);  // 80 x 25 cells of 8 x 8
    assert.ok(shown.rgba.every((v, i) => (i % 4 === 3 ? v === 255 : v === 0)),
              "the restored text screen is blank");
    const passes = Number(await page.$eval("#screen", (c) => c.dataset.passes));
    await page.waitForTimeout(100);
    assert.equal(Number(await page.$eval("#screen", (c) => c.dataset.passes)), passes);
    assert.match(await page.textContent("#status"), /The program has ended/);
    assert.deepEqual(errors, []);
    await page.close();
  });
});

// Every putImageData of the page, with the rectangle it draws.
const kRecordDraws = () => {
  window.tavroDraws = [];
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (image, dx, dy, ...dirty) {
    const [x, y, w, h] = dirty.length === 4 ? dirty : [0, 0, image.width, image.height];
    window.tavroDraws.push({ left: dx + x, top: dy + y, right: dx + x + w, bottom: dy + y + h });
    return put.call(this, image, dx, dy, ...dirty);
  };
};

describe("drawing", () => {
  test("hovering, only the helicopter's rectangle is drawn, and only when its rotor turned", async () => {
    const context = await site.browser.newContext({ viewport: { width: 960, height: 720 } });
    await context.addInitScript(kRecordDraws);
    const page = await context.newPage();
    const errors = [];
    page.on("pageerror", (e) => errors.push(e.message));
    await page.goto(site.server.url);
    await waitForState(page, "running");
    await page.waitForFunction(() => Number(document.getElementById("screen").dataset.passes) > 100);
    const band = await bandBox(page);
    const [draws, passes] = await page.evaluate(async () => {
      const passesNow = () => Number(document.getElementById("screen").dataset.passes);
      window.tavroDraws.length = 0;
      const from = passesNow();
      await new Promise((resolve) => setTimeout(resolve, 1000));
      return [window.tavroDraws.slice(), passesNow() - from];
    });
    // 2000 passes a second at 59.92 refreshes: the rotor's two frames alternate within a pass,
    // so most refreshes, but not all, find the other one.
    const seconds = passes / 2000;
    assert.ok(draws.length >= 20 * seconds && draws.length <= 60 * seconds,
              `${draws.length} pictures drawn in ${passes} passes`);
    const outside = draws.filter((d) => d.left < band.left || d.right > band.right + 1 ||
                                        d.top < band.top || d.bottom > band.bottom + 1);
    assert.deepEqual(outside, [], `drawn beyond the helicopter's ${JSON.stringify(band)}`);
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe("a canvas the browser dropped", () => {
  test("comes back blank and is drawn whole again", async () => {
    const { picture, link } = replayed("dropped", firstFlight(), 60);
    const { page, errors } = await openPage(site.browser, `${site.server.url}${link}&speed=max`);
    await waitForState(page, "stopped");
    // What the browser does when it gives a lost 2D canvas back: blank, with the event.
    await page.$eval("#screen", (c) => {
      const context = c.getContext("2d");
      context.fillStyle = "#000";
      context.fillRect(0, 0, c.width, c.height);
      c.dispatchEvent(new Event("contextrestored"));
    });
    assert.equal(firstDifference(await canvasPixels(page), picture), null);
    assert.deepEqual(errors, []);
    await page.close();
  });
});

describe("addresses the page refuses", () => {
  const cases = [
    ["keys=5p&passes=10", /keys item 1 '5p': has no ':'/],
    ["keys=0:p&passes=10", /keys item 1 '0:p': PASS is not a whole number from 1 on/],
    ["keys=2:p,3:pp&passes=10", /keys item 2 '3:pp': KEY is no key/],
    ["keys=2:%2&passes=10", /keys item 1 '2:%2': KEY has a '%' without two hex digits/],
    ["keys=2:p", /keys but no passes=N/],
    ["passes=ten", /passes 'ten': give the whole number/],
    ["speed=0", /speed '0': the number of passes a second must be at least 1/],
    ["keys=2:p&passes=5&passes=6", /gives passes twice/],
    ["fbclid=x&speed=fast", /speed 'fast': give a whole number/],
  ];
  for (const [query, message] of cases) {
    test(`?${query}`, async () => {
      const { page, errors } = await openPage(site.browser, `${site.server.url}?${query}`);
      await page.waitForFunction(() => document.getElementById("status").textContent !== "");
      const line = await page.textContent("#status");
      assert.match(line, /^This address cannot be run: /);
      assert.match(line, message);
      assert.equal(await page.$eval("#screen", (c) => c.dataset.state), undefined);  // nothing ran
      assert.deepEqual(errors, []);
      await page.close();
    });
  }
});
