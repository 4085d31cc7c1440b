// The page's controls in headless Chromium: the touch pad on a phone, upright and on its side; a
// shared flight played at its pace; Fly on from here and Fly again; Share, whose link ends on the
// very pixels shown; full screen; parameters of others; and a link as large as a replay holds.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { execFileSync } from "node:child_process";
import { copyFileSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import {
  bandBox, boxAfter, canvasPixels, firstDifference, openPage, replayed, replayTool, siteAndBrowser,
  startServer, waitForState, workDir,
} from "./harness.mjs";
import { readPng } from "./png.mjs";

const site = siteAndBrowser();

const dataset = (page, name) => page.$eval("#screen", (c, n) => c.dataset[n], name);
const passesOf = async (page) => Number(await dataset(page, "passes"));

async function waitForPasses(page, least) {
  await page.waitForFunction(
    (n) => Number(document.getElementById("screen").dataset.passes) > n, least, { timeout: 20000 });
}

async function rect(page, selector) {
  return page.$eval(selector, (e) => {
    const r = e.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
  });
}

const shown = (page, selector) => page.$eval(selector, (e) => getComputedStyle(e).display !== "none" && !e.hidden);

async function phone(viewport) {
  const context = await site.browser.newContext({ viewport, isMobile: true, hasTouch: true });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await page.goto(site.server.url);
  return { context, page, errors };
}

describe("on a phone", () => {
  const sizes = [
    { name: "upright", viewport: { width: 390, height: 844 }, screenshot: "browser-phone.png" },
    { name: "on its side", viewport: { width: 844, height: 390 } },
  ];
  for (const size of sizes) {
    test(`${size.name}: the pad beside or under the picture, never over it; taps fly`, async () => {
      const { context, page, errors } = await phone(size.viewport);
      await waitForState(page, "running");
      await waitForPasses(page, 100);
      const screen = await rect(page, "#screen");
      const pad = await rect(page, "#pad");
      assert.ok(await shown(page, "#pad"));
      assert.ok(pad.top >= screen.bottom || pad.left >= screen.right, "the pad is not over the picture");
      assert.ok(pad.bottom <= size.viewport.height && pad.right <= size.viewport.width, "the pad is on the page");
      for (const key of ["o", "p", "q", "a", "x"]) {
        const button = await rect(page, `#pad button[data-key="${key}"]`);
        assert.ok(button.width >= 44 && button.height >= 44, `${key} is large enough for a thumb`);
      }
      if (size.viewport.width > size.viewport.height) {
        assert.equal(screen.height, size.viewport.height, "the picture takes the whole height");
        assert.equal(screen.width, size.viewport.height * 4 / 3);
      } else {
        assert.equal(screen.width, size.viewport.width, "the picture takes the whole width");
      }
      const start = await bandBox(page);
      assert.deepEqual(start, { left: 30, right: 67, top: 60, bottom: 90 });
      await page.tap('#pad button[data-key="p"]');
      const right = await boxAfter(page, start);
      assert.deepEqual(right, { ...start, right: start.right + 4 });
      await page.tap('#pad button[data-key="a"]');
      const down = await boxAfter(page, right);
      assert.deepEqual(down, { ...right, bottom: right.bottom + 2 });
      // Double taps on the pad zoom nothing.
      const scale = await page.evaluate(() => visualViewport.scale);
      await page.tap('#pad button[data-key="q"]');
      await page.tap('#pad button[data-key="q"]');
      await page.waitForTimeout(300);
      assert.equal(await page.evaluate(() => visualViewport.scale), scale);
      if (size.screenshot) {
        const file = join(workDir, size.screenshot);
        await page.screenshot({ path: file });
        if (process.env.TAVRO_DOCS_PICTURES) copyFileSync(file, join(process.env.TAVRO_DOCS_PICTURES, size.screenshot));
      }
      await page.tap('#pad button[data-key="x"]');
      await waitForState(page, "ended", 5000);
      assert.ok(!(await shown(page, "#pad")), "the pad goes away after x");
      assert.ok(await shown(page, "#fly-again"));
      assert.deepEqual(errors, []);
      await context.close();
    });
  }

  test("a held button repeats at the PC keyboard's rate: 500 ms, then 10.9 a second", async () => {
    const { context, page, errors } = await phone({ width: 390, height: 844 });
    await waitForState(page, "running");
    await waitForPasses(page, 100);
    const start = await bandBox(page);
    const button = '#pad button[data-key="p"]';
    await page.dispatchEvent(button, "pointerdown", { pointerId: 7, isPrimary: true });
    await page.waitForTimeout(1200);
    await page.dispatchEvent(button, "pointerup", { pointerId: 7, isPrimary: true });
    await page.waitForTimeout(300);
    const held = await bandBox(page);
    // One press, then about 1 + 0.7 s x 10.9 repeats; the band wraps at the right edge no sooner
    // than after 60 presses.
    const presses = (held.right - start.right) / 4;
    assert.ok(presses >= 6 && presses <= 12, `${presses} presses in 1.2 s`);
    await page.waitForTimeout(300);
    assert.deepEqual(await bandBox(page), held, "nothing more after the release");
    assert.deepEqual(errors, []);
    await context.close();
  });

  test("on a desktop there is no pad", async () => {
    const { page, errors } = await openPage(site.browser, site.server.url);
    await waitForState(page, "running");
    assert.ok(!(await shown(page, "#pad")));
    assert.ok(await shown(page, "#keys"));
    assert.deepEqual(errors, []);
    await page.close();
  });
});

// A flight of 1,600 passes: 0.8 s at the default pace.
function shortFlight() {
  const lines = [];
  for (let i = 0; i < 10; i++) lines.push(`${300 + 100 * i} p`);
  return lines;
}

describe("a shared flight", () => {
  test("plays at its pace, saying so, then stops on tavro-replay's picture", async () => {
    const { picture, link } = replayed("at-pace", shortFlight(), 1600);
    const { page, errors } = await openPage(site.browser, `${site.server.url}${link}`);
    const started = Date.now();
    const seen = [];
    let line = "";
    while ((await dataset(page, "state")) !== "stopped" && Date.now() - started < 20000) {
      seen.push(await dataset(page, "state"));
      const status = await page.textContent("#status");
      if (status.startsWith("Playing")) line = status;
      await page.waitForTimeout(20);
    }
    const took = Date.now() - started;
    assert.equal(await dataset(page, "state"), "stopped");
    assert.ok(took >= 700, `it took ${took} ms: the flight is seen at its pace`);
    const playing = seen.filter((s) => s === "playing").length;
    assert.ok(playing >= seen.length * 0.7, `playing in ${playing} of ${seen.length} looks`);
    assert.match(line, /^Playing a shared flight: \d\.\d s of 0\.8 s$/);
    assert.equal(firstDifference(await canvasPixels(page), picture), null);
    assert.equal(await passesOf(page), 1600);
    assert.ok(await shown(page, "#fly-on"));
    assert.ok(await shown(page, "#fly-again"));
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("at speed=max it stops at once", async () => {
    const { picture, link } = replayed("at-max", shortFlight(), 1600);
    const { page, errors } = await openPage(site.browser, `${site.server.url}${link}&speed=max`);
    const started = Date.now();
    await waitForState(page, "stopped");
    assert.ok(Date.now() - started < 700);
    assert.equal(firstDifference(await canvasPixels(page), picture), null);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("Fly on from here: the same run goes on live from its last poll", async () => {
    const { link } = replayed("fly-on", shortFlight(), 1600);
    const { page, errors } = await openPage(site.browser, `${site.server.url}${link}&speed=max`);
    await waitForState(page, "stopped");
    const stopped = await bandBox(page);
    await page.click("#fly-on");
    await waitForState(page, "running");
    await waitForPasses(page, 1700);
    assert.deepEqual(await bandBox(page), stopped);  // hovering where it stopped
    await page.keyboard.press("p");
    assert.deepEqual(await boxAfter(page, stopped), { ...stopped, right: stopped.right + 4 });
    assert.ok(!(await shown(page, "#fly-on")));
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("Fly again: a new run from the start, after a stop and after x", async () => {
    const { link } = replayed("fly-again", shortFlight(), 1600);
    const { page, errors } = await openPage(site.browser, `${site.server.url}${link}&speed=max`);
    await waitForState(page, "stopped");
    await page.click("#fly-again");
    await waitForState(page, "running");
    assert.ok((await passesOf(page)) < 1600, "counted from the start");
    assert.equal(new URL(page.url()).searchParams.get("keys"), null);
    await waitForPasses(page, 100);
    assert.deepEqual(await bandBox(page), { left: 30, right: 67, top: 60, bottom: 90 });
    await page.focus("#screen");
    await page.keyboard.press("x");
    await waitForState(page, "ended", 5000);
    assert.ok(!(await shown(page, "#fly-on")));
    await page.click("#fly-again");
    await waitForState(page, "running");
    await waitForPasses(page, 100);
    assert.deepEqual(await bandBox(page), { left: 30, right: 67, top: 60, bottom: 90 });
    assert.deepEqual(errors, []);
    await page.close();
  });
});

describe("Share", () => {
  test("holds the run at a poll; its link ends on the very pixels shown", async () => {
    const { page, errors } = await openPage(site.browser, site.server.url);
    await waitForState(page, "running");
    await waitForPasses(page, 100);
    await page.focus("#screen");
    for (const key of ["p", "p", "q", ",", "a"]) {
      await page.keyboard.press(key);
      await page.waitForTimeout(50);
    }
    await page.click("#share");
    await waitForState(page, "paused");
    await page.waitForFunction(() => !document.getElementById("share-link").hidden);
    const address = await page.inputValue("#share-link");
    const held = await canvasPixels(page);
    const passes = await passesOf(page);
    const url = new URL(address);
    assert.equal(url.origin + url.pathname, site.server.url);
    assert.equal(url.searchParams.get("passes"), String(passes));
    assert.equal(address.match(/keys=([^&]*)/)[1].split(",").length, 5);  // "," is %2C

    const { page: again, errors: againErrors } = await openPage(site.browser, `${address}&speed=max`);
    await waitForState(again, "stopped");
    assert.equal(firstDifference(await canvasPixels(again), held), null);
    assert.equal(await passesOf(again), passes);
    assert.deepEqual(againErrors, []);
    await again.close();

    // Flying on after Share: the run goes on where it was held.
    await page.click("#fly-on");
    await waitForState(page, "running");
    await waitForPasses(page, passes + 50);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("after x: the link of the whole flight, which ends the same way", async () => {
    const { page, errors } = await openPage(site.browser, site.server.url);
    await waitForState(page, "running");
    await waitForPasses(page, 100);
    await page.focus("#screen");
    await page.keyboard.press("q");
    await page.waitForTimeout(50);
    await page.keyboard.press("x");
    await waitForState(page, "ended", 5000);
    await page.click("#share");
    await page.waitForFunction(() => !document.getElementById("share-link").hidden);
    const address = await page.inputValue("#share-link");
    assert.match(address, /keys=\d+:q,\d+:x&passes=\d+$/);
    const { page: again, errors: againErrors } = await openPage(site.browser, `${address}&speed=max`);
    await waitForState(again, "ended");
    assert.equal(firstDifference(await canvasPixels(again), await canvasPixels(page)), null);
    assert.deepEqual(againErrors, []);
    await again.close();
    assert.deepEqual(errors, []);
    await page.close();
  });
});

// A link's keys as a key script of tavro-replay.
function keyScriptOf(address) {
  const keys = address.match(/keys=([^&]*)/)[1];
  if (keys === "") return "";
  return keys.split(",").map((item) => {
    const colon = item.indexOf(":");
    return `${item.slice(0, colon)} ${decodeURIComponent(item.slice(colon + 1))}\n`;
  }).join("");
}

describe("Save GIF", () => {
  const speeds = [
    { name: "at the default pace", query: "", speed: 2000 },
    { name: "at speed=500", query: "?speed=500", speed: 500 },
  ];
  for (const { name, query, speed } of speeds) {
    test(`${name}: the very GIF that tavro-replay --gif makes of the same keys`, async () => {
      const { page, errors } = await openPage(site.browser, `${site.server.url}${query}`);
      await waitForState(page, "running");
      await waitForPasses(page, 100);
      await page.focus("#screen");
      for (const key of ["p", "q", "p", "a", "o"]) {
        await page.keyboard.press(key);
        await page.waitForTimeout(40);
      }
      // Held by Share, so that the link names the poll the GIF ends in.
      await page.click("#share");
      await waitForState(page, "paused");
      await page.waitForFunction(() => !document.getElementById("share-link").hidden);
      const address = await page.inputValue("#share-link");
      const passes = await passesOf(page);
      const [download] = await Promise.all([page.waitForEvent("download"), page.click("#save-gif")]);
      assert.equal(download.suggestedFilename(), `tavro-${passes}-passes-at-${speed}.gif`);
      const saved = join(workDir, `saved-${speed}.gif`);
      await download.saveAs(saved);
      const keys = join(workDir, `saved-${speed}.keys`);
      writeFileSync(keys, keyScriptOf(address));
      assert.equal(readFileSync(keys, "latin1").split("\n").length - 1, 5);
      const replayedGif = join(workDir, `replayed-${speed}.gif`);
      execFileSync(replayTool, ["--keys", keys, "--passes", String(passes), "--speed", String(speed),
                                "--gif", replayedGif], { stdio: "ignore" });
      const mine = readFileSync(saved), theirs = readFileSync(replayedGif);
      assert.equal(mine.toString("latin1", 0, 6), "GIF89a");
      assert.ok(theirs.length > 1000);
      assert.ok(mine.equals(theirs), `${mine.length} bytes against tavro-replay's ${theirs.length}`);
      assert.deepEqual(errors, []);
      await page.close();
    });
  }
});

describe("the page around the picture", () => {
  test("full screen by the button and by a double click; leaving it again", async () => {
    const { page, errors } = await openPage(site.browser, site.server.url);
    await waitForState(page, "running");
    const fullScreen = () => page.evaluate(() => document.fullscreenElement !== null);
    await page.click("#fullscreen");
    await page.waitForFunction(() => document.fullscreenElement !== null);
    await page.click("#fullscreen");
    await page.waitForFunction(() => document.fullscreenElement === null);
    await page.dblclick("#screen");
    await page.waitForFunction(() => document.fullscreenElement !== null);
    assert.ok(await fullScreen());
    await page.dblclick("#screen");
    await page.waitForFunction(() => document.fullscreenElement === null);
    assert.deepEqual(errors, []);
    await page.close();
  });

  // The tab hidden as a browser hides it: document.hidden, and no frames until it is shown again.
  test("an unpaced replay in a hidden tab waits, as a paced run does, and goes on when shown", async () => {
    const context = await site.browser.newContext();
    await context.addInitScript(() => {
      let hidden = false;
      const held = [];
      const frame = window.requestAnimationFrame.bind(window);
      Object.defineProperty(document, "hidden", { get: () => hidden });
      window.requestAnimationFrame = (callback) => (hidden ? held.push(callback) : frame(callback));
      window.tavroShow = (shown) => {
        hidden = !shown;
        if (shown) held.splice(0).forEach((callback) => frame(callback));
      };
    });
    const page = await context.newPage();
    await page.goto(`${site.server.url}?passes=100000000&speed=max`);
    await waitForState(page, "playing");
    await waitForPasses(page, 10000);
    await page.evaluate(() => window.tavroShow(false));
    await page.waitForTimeout(100);
    const hiddenAt = await passesOf(page);
    await page.waitForTimeout(500);
    assert.equal(await passesOf(page), hiddenAt, "no pass while hidden");
    await page.evaluate(() => window.tavroShow(true));
    await waitForPasses(page, hiddenAt + 10000);
    await context.close();
  });

  test("parameters of others (social sites, campaigns) are left alone", async () => {
    const { picture, link } = replayed("others", shortFlight(), 700);
    const { page, errors } = await openPage(site.browser, `${site.server.url}?fbclid=x&utm_source=y`);
    await waitForState(page, "running");
    await waitForPasses(page, 10);
    await page.close();
    const { page: shared } = await openPage(site.browser, `${site.server.url}${link}&fbclid=x&speed=max&utm_source=y`);
    await waitForState(shared, "stopped");
    assert.equal(firstDifference(await canvasPixels(shared), picture), null);
    await shared.close();
    assert.deepEqual(errors, []);
  });

  test("a link of 140,000 keys (1.2 MB) replays", async () => {
    const items = [];
    for (let pass = 100000; pass < 240000; pass++) items.push(`${pass}:${pass % 2 ? "p" : "o"}`);
    const address = `${site.server.url}?keys=${items.join(",")}&passes=240100&speed=max`;
    assert.ok(address.length > 1_200_000);
    const { page, errors } = await openPage(site.browser, address);
    await waitForState(page, "stopped", 60000);
    assert.equal(await passesOf(page), 240100);
    assert.deepEqual(errors, []);
    await page.close();
  });
});

describe("offline and installable", () => {
  test("the manifest: the page's name, full screen, landscape, icons of the title picture", async () => {
    const manifest = await (await fetch(`${site.server.url}manifest.webmanifest`)).json();
    assert.equal(manifest.name, "Tavro - Helicopter moving");
    assert.equal(manifest.display, "fullscreen");
    assert.equal(manifest.orientation, "landscape");
    assert.equal(manifest.start_url, "./");
    const { picture } = replayed("icon-title", [], 1);
    for (const icon of manifest.icons) {
      const file = join(workDir, icon.src);
      writeFileSync(file, Buffer.from(await (await fetch(site.server.url + icon.src)).arrayBuffer()));
      const png = readPng(file);
      const size = png.width;
      assert.equal(icon.sizes, `${size}x${size}`);
      assert.equal(png.height, size);
      // The title picture across the square, scaled nearest, black above and below.
      const height = Math.floor(size * 200 / 320), top = Math.floor((size - height) / 2);
      let wrong = 0;
      for (let y = 0; y < size; y++) {
        for (let x = 0; x < size; x++) {
          const at = 4 * (y * size + x);
          let expected = [0, 0, 0];
          if (y >= top && y < top + height) {
            const from = 4 * (Math.floor((y - top) * 200 / height) * 320 + Math.floor(x * 320 / size));
            expected = Array.from(picture.rgba.slice(from, from + 3));
          }
          if (Array.from(png.rgba.slice(at, at + 3)).join() !== expected.join()) wrong++;
        }
      }
      assert.equal(wrong, 0, `${icon.src}: pixels off the title picture`);
    }
  });

  test("opened once, the page reloads and flies with no network", async () => {
    const own = await startServer();
    const context = await site.browser.newContext();
    const page = await context.newPage();
    const errors = [];
    page.on("pageerror", (e) => errors.push(e.message));
    await page.goto(own.url);
    await waitForState(page, "running");
    await page.waitForFunction(async () => (await navigator.serviceWorker.ready) &&
                                           navigator.serviceWorker.controller !== null);
    // No network at all: the browser offline, and the server gone.
    await own.close();
    await context.setOffline(true);
    await page.reload();
    await waitForState(page, "running");
    await waitForPasses(page, 100);
    await page.focus("#screen");
    const start = await bandBox(page);
    await page.keyboard.press("p");
    assert.deepEqual(await boxAfter(page, start), { ...start, right: start.right + 4 });
    assert.deepEqual(errors, []);
    await context.close();
  });
});
