// The web tarball's page, served from /some/sub/path/ by a server that knows
// no other path, plays in headless Chromium: every file it asks for is found
// under that path and the game draws its frames. Run by package_test.sh:
//
//   node tests/package/sub_path_test.mjs PAGE_DIR
import assert from "node:assert/strict";
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import { basename, join, resolve } from "node:path";

import { launchChromium, waitForFrames } from "../web/browser.mjs";

const SUB_PATH = "/some/sub/path/";
const TYPES = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm" };
const dir = resolve(process.argv[2]);
const requested = [];
// The browser asks the site's root for its icon of itself, whatever the page.
const BROWSER_OWN = "/favicon.ico";

// Only what lies right under SUB_PATH, as a site that serves the page beside
// other things would; the page's own address is the folder itself.
const server = createServer(async (request, response) => {
  const path = new URL(request.url, "http://localhost").pathname;
  if (path !== BROWSER_OWN) {
    requested.push(path);
  }
  const name = path === SUB_PATH ? "index.html" : path.slice(SUB_PATH.length);
  if (!path.startsWith(SUB_PATH) || name.includes("/") || name.startsWith(".")) {
    response.writeHead(404).end();
    return;
  }
  try {
    const body = await readFile(join(dir, name));
    const type = TYPES[name.slice(name.lastIndexOf("."))] ?? "application/octet-stream";
    response.writeHead(200, { "Content-Type": type }).end(body);
  } catch {
    response.writeHead(404).end();
  }
});
await new Promise((done) => server.listen(0, "127.0.0.1", done));
const url = `http://127.0.0.1:${server.address().port}${SUB_PATH}`;

const browser = await launchChromium();
try {
  const page = await browser.newPage();
  const failed = [];
  page.on("response", (response) => {
    if (!response.ok() && new URL(response.url()).pathname !== BROWSER_OWN) {
      failed.push(`${response.status()} ${response.url()}`);
    }
  });
  page.on("requestfailed", (request) => failed.push(`failed ${request.url()}`));
  await page.goto(url);
  await waitForFrames(page, 30, 20000).catch((error) => {
    assert.fail(`no frames at ${url} (${error.message}); requests not answered: ${failed.join(", ") || "none"}`);
  });
  assert.deepEqual(failed, [], "requests the page made that were not answered");
  assert.deepEqual(requested.filter((path) => !path.startsWith(SUB_PATH)), [], "requests outside the page's path");
  for (const file of ["index.js", "index.wasm", "index.data"]) {
    assert.ok(requested.includes(SUB_PATH + file), `the page did not load ${file} from ${SUB_PATH}: ${requested}`);
  }
  const shown = await page.evaluate(() => !document.querySelector("canvas").hidden);
  assert.ok(shown, "the page hid its canvas");
  console.log(`web page from ${basename(dir)} at ${SUB_PATH}: ${requested.length} requests, frames drawn`);
} finally {
  await browser.close();
  server.close();
}
