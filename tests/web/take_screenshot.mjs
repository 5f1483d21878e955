// Refreshes docs/web-page.png: the whole page in headless Chromium after the
// tour demo has collected the pickup and fired (frame 300), so the text panel
// under the canvas shows the lines of play; scaled to half size. Run from the
// repository root after `make web`:
//   node tests/web/take_screenshot.mjs
import { execFileSync } from "node:child_process";

import { serve } from "../../scripts/serve-web.mjs";
import { launchChromium, waitForFrames } from "./browser.mjs";

const { server, url } = await serve("build/web", 0);
const browser = await launchChromium();
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 1616, height: 1180, deviceScaleFactor: 1 });
  await page.goto(`${url}index.html?demo=tour&stop-after=301`);
  await waitForFrames(page, 301);
  await page.screenshot({ path: "build/web-page.png", fullPage: true });
  execFileSync("convert", ["build/web-page.png", "-resize", "50%", "-strip", "docs/web-page.png"]);
  console.log("wrote docs/web-page.png");
} finally {
  await browser.close();
  server.close();
}
