// Refreshes the README's pictures of the page in headless Chromium after the
// tour demo has collected the pickup and fired (frame 300), so the text panel
// shows the lines of play: docs/web-page.png on a laptop's 1366 x 768 window,
// docs/web-page-phone.png on a phone's 390 x 844 touch screen, each the
// whole page scaled to half size. Run from the repository root after `make web`:
//   node tests/web/take_screenshot.mjs
import { execFileSync } from "node:child_process";

import { serve } from "../../scripts/serve-web.mjs";
import { launchChromium, waitForFrames } from "./browser.mjs";

const screens = [
  { file: "web-page", viewport: { width: 1366, height: 768, deviceScaleFactor: 1 } },
  { file: "web-page-phone", viewport: { width: 390, height: 844, deviceScaleFactor: 2, hasTouch: true, isMobile: true } },
];

const { server, url } = await serve("build/web", 0);
const browser = await launchChromium();
try {
  for (const { file, viewport } of screens) {
    const page = await browser.newPage();
    await page.setViewport(viewport);
    await page.goto(`${url}index.html?demo=tour&stop-after=301`);
    await waitForFrames(page, 301);
    await page.screenshot({ path: `build/${file}.png`, fullPage: true });
    execFileSync("convert", [`build/${file}.png`, "-resize", "50%", "-strip", `docs/${file}.png`]);
    console.log(`wrote docs/${file}.png`);
    await page.close();
  }
} finally {
  await browser.close();
  server.close();
}
