// A key held on the page: the browser's own repeats dropped and the PC keyboard's rate kept
// (first repeat after 0.5 s, then 10.9 a second), or with ?repeat=host the browser's; the page
// losing the keyboard stops the repeat. The presses taken are read from the helicopter's band:
// each p moves it 4 pixels right of its start at 30, its frames 38 or 40 pixels wide. How long
// the key was held is what the page saw (its events' times): a loaded machine delivers them late.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import { bandBox, openPage, siteAndBrowser, waitForState } from "./harness.mjs";

const site = siteAndBrowser();

// Presses of p taken, once the band has stopped moving (a read 300 ms after the last one the same).
async function pressesTaken(page) {
  let last = null;
  for (let tries = 0; tries < 60; tries++) {
    const box = await bandBox(page);
    if (last !== null && box.right === last.right) return Math.floor((box.right - 67) / 4);
    last = box;
    await page.waitForTimeout(300);
  }
  return NaN;
}

// Holds p for `holdMs`, sending the browser's repeats as X does them (the first after 660 ms,
// then every 40 ms); `lose` runs at `loseAtMs` while p is held. The keydown events sent.
async function holdP(page, { holdMs, loseAtMs = null, lose = null }) {
  const start = Date.now();
  let sent = 0;
  let lost = false;
  await page.keyboard.down("p");
  sent++;
  for (let next = 660; next < holdMs; next += 40) {
    while (Date.now() - start < next) {
      if (!lost && loseAtMs !== null && Date.now() - start >= loseAtMs) {
        await lose();
        lost = true;
      }
      await page.waitForTimeout(5);
    }
    await page.keyboard.down("p");  // held already: a keydown with repeat set
    sent++;
  }
  while (Date.now() - start < holdMs) await page.waitForTimeout(5);
  await page.keyboard.up("p");
  return sent;
}

// The presses the PC's keyboard gives for a key held `ms` milliseconds: the press, the first
// repeat at 500 ms, then one every 1 / 10.9 s.
const pcPresses = (ms) => (ms < 500 ? 1 : 2 + Math.floor((ms - 500) / (1000 / 10.9)));

// Notes, in the page, when p first went down and when it came up or the page lost the keyboard.
async function watchHold(page) {
  await page.evaluate(() => {
    window.heldP = { down: null, end: null };
    window.addEventListener("keydown", (e) => {
      if (e.key === "p" && !e.repeat && window.heldP.down === null) window.heldP.down = e.timeStamp;
    });
    const end = (e) => { if (window.heldP.end === null) window.heldP.end = e.timeStamp; };
    window.addEventListener("keyup", end);
    window.addEventListener("blur", end);
  });
}
const heldFor = async (page) =>
  page.evaluate(() => window.heldP.end - window.heldP.down);

describe("a held key", () => {
  const cases = [
    // The press, then repeats at 0.5 s and 16 beats of 91.7 ms after it (1.97 s).
    { name: "repeats at the PC's rate", query: "", holdMs: 2000, expected: (_, ms) => pcPresses(ms),
      give: 1 },
    { name: "repeats at the PC's rate, asked", query: "?repeat=pc", holdMs: 2000,
      expected: (_, ms) => pcPresses(ms), give: 1 },
    { name: "stops repeating when the page loses the keyboard", query: "", holdMs: 2000,
      loseAtMs: 1000, expected: (_, ms) => pcPresses(ms), give: 1 },
    { name: "with ?repeat=host repeats as the browser does", query: "?repeat=host", holdMs: 2000,
      expected: (sent) => sent, give: 0 },
  ];
  for (const c of cases) {
    test(c.name, async () => {
      const { page, errors } = await openPage(site.browser, site.server.url + c.query);
      await waitForState(page, "running");
      await page.waitForFunction(() => Number(document.getElementById("screen").dataset.passes) > 100);
      await page.focus("#screen");
      await watchHold(page);
      assert.deepEqual(await bandBox(page), { left: 30, right: 67, top: 60, bottom: 90 });
      const sent = await holdP(page, {
        holdMs: c.holdMs,
        loseAtMs: c.loseAtMs ?? null,
        lose: () => page.evaluate(() => window.dispatchEvent(new Event("blur"))),
      });
      const taken = await pressesTaken(page);
      const ms = await heldFor(page);
      // About 2 s (18 presses), or 1 s (7) when the keyboard is lost.
      assert.ok(Math.abs(ms - (c.loseAtMs ?? c.holdMs)) < 1000, `held ${ms} ms`);
      assert.ok(Math.abs(taken - c.expected(sent, ms)) <= c.give,
                `${taken} presses taken, ${c.expected(sent, ms)} expected (held ${ms} ms, ` +
                `${sent} keydowns sent)`);
      assert.deepEqual(errors, []);
      await page.close();
    });
  }
});
