// Refreshes docs/web-page.png: the whole page in headless Chromium after the
// tour demo has collected the pickup and fired (frame 300), so the text panel
// under the canvas shows the lines of play; scaled to half size. Run from the
// repository root after `make web`:
//   node tests/web/take_screenshot.mjs
import { execFileSync } from "node:child_process";
import { createRequire } from "node:module";

import { serve } from "../../scripts/serve-web.mjs";

const puppeteer = createRequire(new URL("../../.cache/web-test/node_modules/", import.meta.url).pathname + "noop.js")(
  "puppeteer-core");
const { server, url } = await serve("build/web", 0);
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
  headless: true,
  args: [...(process.getuid() === 0 ? ["--no-sandbox"] : []), "--enable-unsafe-swiftshader", "--use-angle=swiftshader"],
});
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 1616, height: 1180, deviceScaleFactor: 1 });
  await page.goto(`${url}index.html?demo=tour&stop-after=301`);
  await page.waitForFunction(() => typeof Module !== "undefined" && Module.calledRun &&
    Module._gridcaster_frames() === 301, { timeout: 30000, polling: 20 });
  await page.screenshot({ path: "build/web-page.png", fullPage: true });
  execFileSync("convert", ["build/web-page.png", "-resize", "50%", "-strip", "docs/web-page.png"]);
  console.log("wrote docs/web-page.png");
} finally {
  await browser.close();
  server.close();
}
