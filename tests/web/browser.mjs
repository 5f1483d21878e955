// Debian's chromium, headless, as the page's test and the screenshot script
// both start it: launched by puppeteer-core from where install-deps.sh
// installed it (NODE_MODULES), drawing WebGL with SwiftShader.
import { createRequire } from "node:module";
import { join, resolve } from "node:path";

import { serve } from "../../scripts/serve-web.mjs";

const REPO = resolve(new URL("../..", import.meta.url).pathname);

export function launchChromium(extraArgs = []) {
  const modules = resolve(REPO, process.env.NODE_MODULES || ".cache/web-test/node_modules");
  const puppeteer = createRequire(join(modules, "noop.js"))("puppeteer-core");
  // Chromium's sandbox cannot start as root; anyone else keeps it.
  const sandbox = process.getuid() === 0 ? ["--no-sandbox"] : [];
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    args: [...sandbox, "--enable-unsafe-swiftshader", "--use-angle=swiftshader", ...extraArgs],
  });
}

// The path an environment variable that tests/web/run.sh sets names.
export function pathFromEnv(name) {
  const value = process.env[name];
  if (!value) {
    throw new Error(`${name} is not set (tests/web/run.sh sets it)`);
  }
  return resolve(value);
}

// The built page in `dir` served on 127.0.0.1 (a free port) and a Chromium to
// open it in, for a test file's `before`; `close` ends both, for its `after`.
export async function servePage(dir) {
  const { server, url } = await serve(dir, 0);
  const browser = await launchChromium();
  return {
    url,
    browser,
    close: async () => {
      await browser.close();
      server.close();
    },
  };
}

// Waits until the game in `page` has played `count` frames.
export async function waitForFrames(page, count, timeout = 30000) {
  await page.waitForFunction((n) => typeof Module !== "undefined" && Module.calledRun &&
    Module._gridcaster_frames() >= n, { timeout, polling: 20 }, count);
}

// The page's clock and display in the test's hands: the page is refreshed
// only when the test calls `refresh(count)` in it, each refresh a 60th of a
// second after the last; the first starts the page's clock and each later
// one falls half a frame past a frame's start, so a rounding cannot move a
// frame to the next refresh. `refresh` answers the frames played so far.
// Given to page.evaluateOnNewDocument.
export function handDisplay() {
  const FRAME_MS = 1000 / 60;
  let refreshes = 0;
  let waiting = [];
  performance.now = () => 1000 + (refreshes === 0 ? 0 : (refreshes + 0.5) * FRAME_MS);
  window.requestAnimationFrame = (callback) => {
    waiting.push(callback);
    return waiting.length;
  };
  window.displayWaits = () => waiting.length > 0;
  window.refresh = (count) => {
    for (let i = 0; i < count; ++i) {
      const due = waiting;
      waiting = [];
      const now = performance.now();
      for (const callback of due) {
        callback(now);
      }
      ++refreshes;
    }
    return Module._gridcaster_frames();
  };
}

// Waits until the game in a page given handDisplay waits for its first refresh.
export async function waitForDisplay(page, timeout = 30000) {
  await page.waitForFunction(() => typeof Module !== "undefined" && Module.calledRun && window.displayWaits(),
    { timeout, polling: 20 });
}

// node:test's `test`, kept for one of a file's shards: with PAGE_TEST_SHARD=K/N
// (tests/web/run.sh) the Kth of every N tests runs and the others are skipped
// here, as the file's other shards, each with a Chromium of its own, run
// them side by side. Without it every test runs.
export function shardedTest(test) {
  const [index, count] = (process.env.PAGE_TEST_SHARD || "0/1").split("/").map(Number);
  if (!(Number.isInteger(index) && Number.isInteger(count) && index >= 0 && index < count)) {
    throw new Error(`PAGE_TEST_SHARD=${process.env.PAGE_TEST_SHARD} is not K/N with K < N`);
  }
  let seen = 0;
  return (name, ...rest) => {
    const shard = seen++ % count;
    return shard === index ? test(name, ...rest) : test(name, { skip: `shard ${shard} of ${count} runs it` }, () => {});
  };
}
