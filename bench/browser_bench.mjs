// The browser build's figures, as "name value" lines for bench/run-all: unpaced passes a second
// in headless Chromium and in the native tavro-replay, time from page load to the title (the
// first picture after the start-up), the bytes a load transfers, and the CPU time of the page's
// process and of the whole browser while the helicopter hovers at the default speed.
//
//   node bench/browser_bench.mjs [--quick]     (from the top of the tree, after make web)
//
// TAVRO_SITE_DIR and TAVRO_REPLAY (tests/browser/harness.mjs) measure another build's site and
// tools, for a figure before a change beside the one after.
import { execFileSync } from "node:child_process";
import { readFileSync, readdirSync } from "node:fs";

import {
  keepModule, openPage, replayTool, startBrowser, startServer, waitForState,
} from "../tests/browser/harness.mjs";

const quick = process.argv.includes("--quick");
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// The moments (ms since navigation) at which the canvas's state and passes change.
const kWatch = () => {
  window.tavroMoments = [];
  document.addEventListener("DOMContentLoaded", () => {
    const canvas = document.getElementById("screen");
    new MutationObserver(() => {
      window.tavroMoments.push({ t: performance.now(), state: canvas.dataset.state,
                                 passes: Number(canvas.dataset.passes ?? 0) });
    }).observe(canvas, { attributes: true, attributeFilter: ["data-state", "data-passes"] });
  });
};

// CPU ticks of each process of the browser this process started, from /proc, with whether it
// is a renderer (the page's process: the program, its pictures and their drawing). The rest is
// the browser's own process and its compositing, which a headless browser without a GPU does in
// software.
function browserTicks(root) {
  const parents = new Map();
  const ticks = new Map();
  const renderers = new Set();
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, "latin1");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      parents.set(Number(name), Number(fields[1]));
      ticks.set(Number(name), Number(fields[11]) + Number(fields[12]));
      if (readFileSync(`/proc/${name}/cmdline`, "latin1").includes("--type=renderer")) {
        renderers.add(Number(name));
      }
    } catch { /* gone meanwhile */ }
  }
  const ours = new Map();
  for (const [pid, t] of ticks) {
    if (pid === root) continue;
    for (let p = pid; p > 1; p = parents.get(p) ?? 0) {
      if (p === root) {
        ours.set(pid, { ticks: t, renderer: renderers.has(pid) });
        break;
      }
    }
  }
  return ours;
}

// The CPU seconds between two looks, of the processes there at both (a process that started or
// ended meanwhile, such as a spare renderer, would count what it did outside the window).
function browserCpuSeconds(before, after) {
  let all = 0, page = 0;
  for (const [pid, now] of after) {
    const then = before.get(pid);
    if (then === undefined) continue;
    all += now.ticks - then.ticks;
    if (now.renderer) page += now.ticks - then.ticks;
  }
  return { all: all / 100, page: page / 100 };  // USER_HZ
}

// Milliseconds from a key-down to the poll that takes it, for keys typed all over the refresh
// period, hovering at the default speed.
async function keyDelays(browser, url, count) {
  const context = await browser.newContext();
  await context.addInitScript(keepModule);
  const page = await context.newPage();
  await page.goto(url);
  await waitForState(page, "running");
  await page.waitForTimeout(1000);
  const delays = await page.evaluate(async (n) => {
    const keys = window.tavroModule.tavroKeys;
    let taken = null;
    keys.shift = function () {
      const key = Array.prototype.shift.call(this);
      if (key !== undefined && taken === null) taken = performance.now();
      return key;
    };
    const out = [];
    for (let i = 0; i < n; i++) {
      await new Promise((r) => setTimeout(r, 37 + 1.3 * i));
      taken = null;
      const sent = performance.now();
      window.dispatchEvent(new KeyboardEvent("keydown", { key: "p" }));
      while (taken === null && performance.now() - sent < 2000) {
        await new Promise((r) => setTimeout(r, 0));
      }
      out.push((taken ?? Infinity) - sent);
    }
    return out;
  }, count);
  await context.close();
  return delays;
}

const server = await startServer();
const browser = await startBrowser();
const out = (name, value) => console.log(`${name} ${value}`);
try {
  // Unpaced, hovering, in the steady state on both sides: the browser's passes between a moment
  // half a second into the run and the stop (from the canvas's data-passes at each refresh),
  // and the native replay's extra passes of a long run over a short one. The two alternate, so
  // that a busy spell of a shared machine falls on both alike; the median ratio decides. The
  // runs are long enough that the stretch measured lasts a second or more at 12 M passes/s.
  const passes = quick ? 20_000_000 : 30_000_000;
  const browserRate = async () => {
    const context = await browser.newContext();
    await context.addInitScript(kWatch);
    const page = await context.newPage();
    await page.goto(`${server.url}?passes=${passes}&speed=max`);
    await waitForState(page, "stopped", 120000);
    const moments = await page.evaluate(() => window.tavroMoments);
    await context.close();
    const running = moments.find((m) => m.state === "playing");
    const stopped = moments.find((m) => m.state === "stopped");
    const from = moments.find((m) => m.t >= running.t + 500 && m.passes > 0) ?? running;
    if (stopped.t - from.t < 500) throw new Error(`${passes} passes ran too fast to be measured`);
    return (stopped.passes - from.passes) / ((stopped.t - from.t) / 1000);
  };
  const nativeSeconds = (n) => {
    const start = process.hrtime.bigint();
    execFileSync(replayTool, ["--passes", String(n)], { stdio: "ignore" });
    return Number(process.hrtime.bigint() - start) / 1e9;
  };
  const nativeRate = () => {
    const short = nativeSeconds(passes / 4), long = nativeSeconds(passes);
    return (passes - passes / 4) / (long - short);
  };
  const rates = [], nativeRates = [], ratios = [];
  for (let i = 0; i < (quick ? 1 : 7); i++) {
    const b = await browserRate(), n = nativeRate();
    rates.push(b);
    nativeRates.push(n);
    ratios.push(b / n);
  }
  out("unpaced.browser_passes_per_second", median(rates).toFixed(0));
  out("unpaced.native_passes_per_second", median(nativeRates).toFixed(0));
  out("unpaced.ratio", median(ratios).toFixed(3));
  out("unpaced.ratios", ratios.map((r) => r.toFixed(2)).join(","));

  // Page load to the title: the first picture shown after the start-up (its first poll).
  const loads = [];
  let bytes = 0;
  for (let i = 0; i < (quick ? 3 : 9); i++) {
    const context = await browser.newContext();
    await context.addInitScript(kWatch);
    const page = await context.newPage();
    const before = server.served.bytes;
    await page.goto(server.url);
    await page.waitForFunction(() => window.tavroMoments.some((m) => m.passes >= 1));
    bytes = server.served.bytes - before;
    const moments = await page.evaluate(() => window.tavroMoments);
    loads.push(moments.find((m) => m.passes >= 1).t);
    await context.close();
  }
  out("load.title_ms", median(loads).toFixed(1));
  out("load.transfer_bytes", bytes);

  // Hovering at the default speed: the CPU time of the whole browser over a window, the median
  // of five windows.
  const { page } = await openPage(browser, server.url);
  await waitForState(page, "running");
  await page.waitForTimeout(1000);
  const seconds = quick ? 3 : 10;
  const passesNow = async () => Number(await page.$eval("#screen", (c) => c.dataset.passes));
  const pageCpu = [], browserCpu = [], passRates = [];
  for (let i = 0; i < (quick ? 1 : 5); i++) {
    const ticks0 = browserTicks(process.pid), passes0 = await passesNow();
    const t0 = process.hrtime.bigint();
    await page.waitForTimeout(seconds * 1000);
    const cpu = browserCpuSeconds(ticks0, browserTicks(process.pid)), passes1 = await passesNow();
    const wall = Number(process.hrtime.bigint() - t0) / 1e9;
    pageCpu.push((100 * cpu.page) / wall);
    browserCpu.push((100 * cpu.all) / wall);
    passRates.push((passes1 - passes0) / wall);
  }
  out("hover.page_cpu_percent", median(pageCpu).toFixed(1));
  out("hover.page_cpu_percents", pageCpu.map((c) => c.toFixed(1)).join(","));
  out("hover.browser_cpu_percent", median(browserCpu).toFixed(1));
  out("hover.passes_per_second", median(passRates).toFixed(0));

  const delays = await keyDelays(browser, server.url, quick ? 5 : 20);
  out("keys.delay_median_ms", median(delays).toFixed(2));
  out("keys.delay_slowest_ms", Math.max(...delays).toFixed(2));
} finally {
  await browser.close();
  await server.close();
}
