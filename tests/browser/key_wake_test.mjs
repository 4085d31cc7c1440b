// A key pressed on the page while the program waits for the next refresh is taken then, not at
// that refresh: the poll that takes it comes before the next picture is drawn. Were it read only
// after the refresh, the canvas's data-passes (set as each picture is drawn) would have moved on
// by the time the key is taken, every time.
import assert from "node:assert/strict";
import { test } from "node:test";

import { keepModule, siteAndBrowser, waitForState } from "./harness.mjs";

const site = siteAndBrowser();

test("a key is taken before the next picture is drawn", async () => {
  const context = await site.browser.newContext();
  await context.addInitScript(keepModule);
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await page.goto(site.server.url);
  await waitForState(page, "running");
  await page.waitForTimeout(500);
  await page.evaluate(() => {
    const canvas = document.getElementById("screen");
    window.keyTimes = [];
    // Before the program's own handler (which may have the key taken before the next handler).
    window.addEventListener("keydown", () => {
      window.keyTimes.push({ atKey: canvas.dataset.passes, atTake: null });
    }, { capture: true });
    const keys = window.tavroModule.tavroKeys;
    keys.shift = function () {
      const key = Array.prototype.shift.call(this);
      const last = window.keyTimes[window.keyTimes.length - 1];
      if (key !== undefined && last && last.atTake === null) last.atTake = canvas.dataset.passes;
      return key;
    };
  });
  const count = 12;
  for (let i = 0; i < count; i++) {
    await page.keyboard.press("p");
    await page.waitForTimeout(60 + 7 * i);  // falls all over the refresh period
  }
  const times = await page.evaluate(() => window.keyTimes);
  await context.close();
  assert.deepEqual(errors, []);
  assert.equal(times.length, count);
  assert.ok(times.every((t) => t.atTake !== null), JSON.stringify(times));
  // A busy machine may hold a key back in the browser now and then.
  const beforeThePicture = times.filter((t) => t.atTake === t.atKey).length;
  assert.ok(beforeThePicture >= count - 2, JSON.stringify(times));
});
