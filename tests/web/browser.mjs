// Debian's chromium, headless, as the page's test and the screenshot script
// both start it: launched by puppeteer-core from where install-deps.sh
// installed it (NODE_MODULES), drawing WebGL with SwiftShader.
import { createRequire } from "node:module";
import { join, resolve } from "node:path";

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

// Waits until the game in `page` has played `count` frames.
export async function waitForFrames(page, count, timeout = 30000) {
  await page.waitForFunction((n) => typeof Module !== "undefined" && Module.calledRun &&
    Module._gridcaster_frames() >= n, { timeout, polling: 20 }, count);
}
