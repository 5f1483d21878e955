// The game's page (build/web, `make web`) in Debian's headless Chromium,
// driven over the DevTools protocol by puppeteer-core, which launches that
// chromium and downloads no browser. tests/web/run.sh starts it with:
//
//   PAGE_DIR         the built page
//   NATIVE_PLAYER    the desktop build's demo player
//   WASM_PLAYER      the demo player built for node (its wrapper script)
//   ROOM_LAYOUT_TOOL the room layout checker of the desktop build's tests
//   NODE_MODULES     where install-deps.sh installed puppeteer-core
//
// Every picture check is exact: the canvas, screenshotted at its own size, is
// a demo player's 800 x 450 view stretched 2 x in every pixel. The page plays
// the keys it is sent and keeps every frame's input as a demo
// (the desktop's recorder, writing to the page's memory), so the wasm demo
// player can say what the canvas must show after real keys.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { after, before, test } from "node:test";
import { pathToFileURL } from "node:url";

import { serve } from "../../scripts/serve-web.mjs";
import { launchChromium, pathFromEnv, servePage, waitForFrames } from "./browser.mjs";

const PAGE_DIR = pathFromEnv("PAGE_DIR");
const NATIVE_PLAYER = pathFromEnv("NATIVE_PLAYER");
const WASM_PLAYER = pathFromEnv("WASM_PLAYER");
const ROOM_LAYOUT_TOOL = pathFromEnv("ROOM_LAYOUT_TOOL");
const REPO = resolve(new URL("../..", import.meta.url).pathname);

const WIDTH = 1600;
const HEIGHT = 900;
const LOADER_LINE = "TODO: don't do this, make it similar to the '@get' interface, and make the sizes not be " +
  "constants because that's a bit schewpid in the year of our lord twenty twenty four";
const CHECK_LINE = "TODO: IMPLEMENT CHECKING ASSETS LOADED CORRECTLY";
// The room drawing's 50 lines and the 4 lines of door counts, then the asset
// store's four lines; what follows is play.
const START_LINES = 54 + 4;
const BACKGROUND = [24, 24, 24];
const WAIT_MS = 30000;

const work = mkdtempSync(join(tmpdir(), "gridcaster-page-"));
let url;
let browser;
let closeSession;

before(async () => {
  ({ url, browser, close: closeSession } = await servePage(PAGE_DIR));
});

after(async () => {
  await closeSession?.();
  rmSync(work, { recursive: true, force: true });
});

// A page whose console.log lines (the game's standard output) are kept.
async function open(address, { onNewDocument, into = browser } = {}) {
  const page = await into.newPage();
  await page.setViewport({ width: 1700, height: 1000, deviceScaleFactor: 1 });
  const printed = [];
  page.on("console", (message) => {
    if (message.type() === "log") {
      printed.push(message.text());
    }
  });
  if (onNewDocument) {
    await page.evaluateOnNewDocument(onNewDocument);
  }
  await page.goto(address);
  return { page, printed };
}

const frames = (page) => page.evaluate(() => Module._gridcaster_frames());

// Plays on to `count` frames in all and waits until the page has stopped there.
async function runTo(page, count) {
  await page.evaluate((n) => Module._gridcaster_run_to(n), count);
  await waitForFrames(page, count);
  assert.equal(await frames(page), count);
}

// Stops the live page after the frame it is in and answers the frame count.
async function stopNow(page) {
  const count = await page.evaluate(() => {
    const n = Module._gridcaster_frames() + 1;
    Module._gridcaster_run_to(n);
    return n;
  });
  await waitForFrames(page, count);
  return count;
}

// The page records every frame's input to this file of its memory's file system.
const playedDemo = (page) => page.evaluate(() => FS.readFile("/played.demo", { encoding: "utf8" }));

// RGB bytes, row by row, of a PNG file.
const rgb = (png, ...options) => execFileSync("convert", [png, ...options, "-alpha", "off", "-depth", "8", "rgb:-"],
  { maxBuffer: 64 << 20 });

let shots = 0;
async function canvasRgb(page) {
  const file = join(work, `canvas_${shots++}.png`);
  await (await page.$("canvas")).screenshot({ path: file });
  const pixels = rgb(file);
  assert.equal(pixels.length, WIDTH * HEIGHT * 3, `the canvas screenshot ${file} is not ${WIDTH} x ${HEIGHT}`);
  return pixels;
}

function differingPixels(a, b) {
  let count = 0;
  for (let i = 0; i < a.length; i += 3) {
    if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) {
      ++count;
    }
  }
  return count;
}

const pixel = (pixels, x, y) => [...pixels.subarray((y * WIDTH + x) * 3, (y * WIDTH + x) * 3 + 3)];

// Runs a demo player on `demo` (a file's text) from the repository root and
// answers its standard output; the views of `chosen` are in DIR/frame_NNNNNN.png,
// their draw lists in DIR/frame_NNNNNN.txt.
function play(player, name, demo, chosen) {
  const dir = join(work, name);
  const file = join(work, `${name}.demo`);
  writeFileSync(file, demo);
  const stdout = execFileSync(player, [file, "--png", dir, "--draw-lists", dir, "--frames", chosen.join(",")],
    { cwd: REPO, stdio: ["ignore", "pipe", "ignore"] });
  return { stdout: stdout.toString(), dir };
}

const frameFile = (dir, frame, ext) => join(dir, `frame_${String(frame).padStart(6, "0")}.${ext}`);
const stretchedView = (dir, frame) => rgb(frameFile(dir, frame, "png"), "-sample", "200%");

// The lines the game prints during play: everything after the start-up's.
const playLines = (printed) => printed.slice(START_LINES);
const linesOf = (text) => text.split("\n").filter((line, i, all) => i < all.length - 1 || line !== "");

// The canvas shows the minimap of a frame's draw list: the player's yellow
// marker where it lists it, and, away from the marker and its lines and from
// the collision resolver's red rectangles, the translucent grey of a wall
// cell over the background where it lists one and the background elsewhere.
function expectMinimap(pixels, drawList, context) {
  const listed = (list) => drawList.split("\n").map((line) => line.split(" "))
    .filter((f) => f[0] === list && f[1] === "rectangle")
    .map((f) => ({ at: f.slice(2, 6).map(Number), colour: f.slice(6, 10).join(" ") }));
  const rectangles = listed("minimap");
  const obstacles = listed("debug");
  const nearObstacle = (x, y) => obstacles.some(({ at: [ox, oy, ow, oh] }) =>
    x + 50 > ox && x < ox + ow && y + 50 > oy && y < oy + oh);
  const marker = rectangles.find((r) => r.colour === "255 255 0 255");
  assert.ok(marker, `${context}: the demo player's draw list has no yellow marker`);
  const [mx, my, mw, mh] = marker.at;
  // The view and camera-plane lines start inside the marker and cross some of it.
  let yellow = 0;
  for (let y = my; y < my + mh; ++y) {
    for (let x = mx; x < mx + mw; ++x) {
      yellow += pixel(pixels, x, y).join(" ") === "255 255 0" ? 1 : 0;
    }
  }
  assert.ok(yellow >= (mw * mh) / 2, `${context}: ${yellow} yellow pixels in the marker at (${mx}, ${my})`);
  const walls = new Set(rectangles.filter((r) => r.colour === "200 200 200 100").map((r) => `${r.at[0]} ${r.at[1]}`));
  assert.ok(walls.size > 20, `${context}: the draw list has only ${walls.size} wall cells`);
  let wallsSeen = 0;
  for (let y = 0; y < HEIGHT; y += 50) {
    for (let x = 0; x < WIDTH; x += 50) {
      if ((Math.abs(x - mx) < 200 && Math.abs(y - my) < 200) || nearObstacle(x, y)) {
        continue;
      }
      const [r, g, b] = pixel(pixels, x + 25, y + 25);
      if (walls.has(`${x} ${y}`)) {
        assert.ok(r === g && g === b && r > BACKGROUND[0] + 40, `${context}: wall cell at (${x}, ${y}) shows ${[r, g, b]}`);
        ++wallsSeen;
      } else {
        assert.deepEqual([r, g, b], BACKGROUND, `${context}: open cell at (${x}, ${y})`);
      }
    }
  }
  assert.ok(wallsSeen > 10, `${context}: only ${wallsSeen} wall cells checked`);
}

test("the start canvas is the native demo player's frame 0 stretched 2 x, and the start-up lines are printed",
  async () => {
    const { page, printed } = await open(`${url}index.html?stop-after=1`);
    await waitForFrames(page, 1);
    const canvas = await canvasRgb(page);
    const native = play(NATIVE_PLAYER, "start", "1 0.016666668 - -\n", [0]);
    assert.equal(differingPixels(canvas, stretchedView(native.dir, 0)), 0, "canvas pixels that differ");

    assert.equal(printed.length, START_LINES, `the start-up's lines: ${printed.join("\n")}`);
    execFileSync(ROOM_LAYOUT_TOOL, ["check"], { input: printed.slice(0, 54).join("\n") + "\n" });
    assert.deepEqual(printed.slice(54), [LOADER_LINE, LOADER_LINE, LOADER_LINE, CHECK_LINE]);
    const panel = await page.$eval("#output", (e) => e.textContent);
    assert.equal(panel, printed.join("\n") + "\n", "the text panel holds what the console got");

    const state = await page.evaluate(() => ({
      focused: document.activeElement === document.getElementById("canvas"),
      failureShown: !document.getElementById("failure").hidden,
      size: [Module.canvas.width, Module.canvas.height],
    }));
    assert.deepEqual(state, { focused: true, failureShown: false, size: [WIDTH, HEIGHT] });
    await page.close();
  });

test("a demo played in the page shows the wasm demo player's views and prints its lines", async () => {
  const tour = readFileSync(join(REPO, "demos/tour.demo"), "utf8");
  const views = [100, 200, 274, 399];
  const wasm = play(WASM_PLAYER, "tour", tour, [...views, 325]);
  const { page, printed } = await open(`${url}index.html?demo=tour&stop-after=1`);
  await waitForFrames(page, 1);
  for (const frame of views) {
    await runTo(page, frame + 1);
    assert.equal(differingPixels(await canvasRgb(page), stretchedView(wasm.dir, frame)), 0,
      `canvas pixels of tour frame ${frame} that differ from the wasm demo player's view`);
    if (frame === 274) {
      await runTo(page, 326);
      expectMinimap(await canvasRgb(page), readFileSync(frameFile(wasm.dir, 325, "txt"), "utf8"),
        "tour frame 325");
    }
  }
  assert.deepEqual(playLines(printed), linesOf(wasm.stdout));
  assert.deepEqual(playLines(printed), linesOf(readFileSync(join(REPO, "tests/demos/expected/tour.stdout"), "utf8")));
  await page.close();
});

test("real keys walk, strafe, fire after the pickup and show the minimap, as the demo player replays them",
  async () => {
    const { page, printed } = await open(`${url}index.html?demo=tour`);
    await waitForFrames(page, 400);
    const pause = (ms) => new Promise((done) => setTimeout(done, ms));
    const hold = async (keys, ms) => {
      for (const key of keys) await page.keyboard.down(key);
      await pause(ms);
      for (const key of keys.reverse()) await page.keyboard.up(key);
      await pause(100);
    };
    await hold(["KeyW"], 400);
    await hold(["AltLeft", "KeyD"], 300);
    await hold(["KeyA"], 200);
    await hold(["Space"], 50);
    let count = await stopNow(page);
    const demo = await playedDemo(page);
    // The steps that begin after the tour's 400 frames and hold or press a key.
    let first = 0;
    const keyed = [];
    const steps = linesOf(demo).filter((line) => line !== "" && !line.startsWith("#"));
    for (const [frames, , held, pressed] of steps.map((line) => line.trim().split(/\s+/))) {
      if (first >= 400 && (held !== "-" || pressed !== "-")) {
        keyed.push(`${held} ${pressed}`);
      }
      first += Number(frames);
    }
    assert.equal(first, count, "the played demo's frames");
    // Left Alt and D go down and up a moment apart, so a frame may see one of them alone.
    const sent = ["W -", "D,LALT -", "A -", "- SPACE"];
    assert.deepEqual(keyed.filter((step) => sent.includes(step)), sent, `the keys the page read:\n${demo}`);
    assert.deepEqual(keyed.filter((step) => !sent.includes(step) && step !== "LALT -" && step !== "D -"), [],
      `the keys the page read:\n${demo}`);

    const walked = play(WASM_PLAYER, "keys", demo, [count - 1]);
    const canvas = await canvasRgb(page);
    assert.equal(differingPixels(canvas, stretchedView(walked.dir, count - 1)), 0,
      "canvas pixels that differ from the wasm demo player's replay of the keys");
    const tourEnd = play(WASM_PLAYER, "tour_end", readFileSync(join(REPO, "demos/tour.demo"), "utf8"), [399]);
    assert.ok(differingPixels(canvas, stretchedView(tourEnd.dir, 399)) > 100000, "the keys moved the view");
    assert.deepEqual(playLines(printed), linesOf(walked.stdout));
    const tourLines = linesOf(readFileSync(join(REPO, "tests/demos/expected/tour.stdout"), "utf8"));
    assert.equal(playLines(printed).length, tourLines.length + 1, "one line more than the tour's");
    assert.match(playLines(printed).at(-1), /^Raycast (hits|MISSES)$/, "the shot's line");

    await page.evaluate(() => Module._gridcaster_run_to(1e9));
    await hold(["AltRight"], 50);
    await pause(100);
    count = await stopNow(page);
    const shown = play(WASM_PLAYER, "minimap", await playedDemo(page), [count - 1]);
    assert.match(await playedDemo(page), /^\d+\s+\S+\s+-\s+RALT\s*$/m, "right Alt reached the game as itself");
    expectMinimap(await canvasRgb(page), readFileSync(frameFile(shown.dir, count - 1, "txt"), "utf8"),
      "after right Alt");
    await page.close();
  });

test("Space, Alt and the arrow keys leave the page where it is and the canvas focused", async () => {
  const { page } = await open(`${url}index.html?stop-after=1`);
  await waitForFrames(page, 1);
  const where = () => page.evaluate(() => ({
    scrolled: window.scrollY,
    focused: document.activeElement === document.getElementById("canvas"),
  }));
  assert.ok(await page.evaluate(() => document.documentElement.scrollHeight > window.innerHeight + 100),
    "the page is taller than the window, so it could scroll");
  for (const key of ["Space", "ArrowDown", "ArrowRight", "AltLeft", "AltRight", "ArrowUp", "ArrowLeft"]) {
    await page.keyboard.press(key);
    assert.deepEqual(await where(), { scrolled: 0, focused: true }, `after ${key}`);
  }
  // A key the game leaves alone does scroll it: the check above can fail.
  await page.keyboard.press("PageDown");
  await page.waitForFunction(() => window.scrollY > 0, { timeout: WAIT_MS });
  await page.close();
});

// The page's clock and the display's refresh faked: `hz` refreshes a second,
// `refreshes` of them in all, as fast as the machine runs them, so the test
// does not depend on the machine's speed.
function fakeDisplay(hz, refreshes) {
  let now = 1000;
  window.refreshesDone = 0;
  performance.now = () => now;
  window.requestAnimationFrame = (callback) => {
    if (window.refreshesDone === refreshes) {
      return 0;
    }
    return setTimeout(() => {
      ++window.refreshesDone;
      now += 1000 / hz;
      callback(now);
    }, 0);
  };
}

test("the game plays 60 frames a second on a display of 144 Hz and of 30 Hz", async () => {
  for (const hz of [144, 30]) {
    // Two seconds of refreshes, the first one at the clock's start.
    const refreshes = 2 * hz + 1;
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(fakeDisplay, hz, refreshes);
    await page.goto(`${url}index.html`);
    // Polled by the clock, as the faked display no longer refreshes.
    await page.waitForFunction((n) => window.refreshesDone === n, { timeout: WAIT_MS, polling: 50 }, refreshes);
    const played = await frames(page);
    // 120 frames' time after the first frame, give or take a rounding.
    assert.ok(played >= 120 && played <= 121, `${hz} Hz: ${played} frames in two seconds, expected 121`);
    await page.close();
  }
});

async function failureOf(page) {
  await page.waitForFunction(() => !document.getElementById("failure").hidden, { timeout: WAIT_MS });
  return page.evaluate(() => ({
    text: document.getElementById("failure").textContent,
    canvasShown: !document.getElementById("canvas").hidden,
  }));
}

test("without WebGL the page says so", async () => {
  const noWebGL = await launchChromium(["--disable-webgl"]);
  try {
    const { page, printed } = await open(`${url}index.html`, { into: noWebGL });
    const failure = await failureOf(page);
    assert.match(failure.text, /no WebGL/);
    assert.equal(failure.canvasShown, false);
    assert.deepEqual(printed, [], "the game did not start");
  } finally {
    await noWebGL.close();
  }
});

test("with its .wasm missing the page says it could not load the game", async () => {
  const dir = join(work, "no_wasm");
  cpSync(PAGE_DIR, dir, { recursive: true, filter: (source) => !source.endsWith("index.wasm") });
  const broken = await serve(dir, 0);
  try {
    const { page } = await open(`${broken.url}index.html`);
    const failure = await failureOf(page);
    assert.match(failure.text, /^The game could not be loaded: /);
    assert.match(failure.text, /make serve-web/);
    assert.equal(failure.canvasShown, false);
    await page.close();
  } finally {
    broken.server.close();
  }
});

test("opened from file:// the page says to use make serve-web", async () => {
  const { page } = await open(pathToFileURL(join(PAGE_DIR, "index.html")).href);
  const failure = await failureOf(page);
  assert.match(failure.text, /opened as a file/);
  assert.match(failure.text, /make serve-web/);
  await page.close();
});

test("a demo the page cannot play stops it with the reason", async () => {
  const { page } = await open(`${url}index.html?demo=no_such_demo`);
  const failure = await failureOf(page);
  assert.match(failure.text, /^The game stopped: it ended with status 2/);
  assert.match(failure.text, /demos\/no_such_demo\.demo/);
  await page.close();
});

test("the page's server keeps to its folder and outlives a malformed address", async () => {
  const status = async (path) => (await fetch(`${url}${path}`)).status;
  assert.equal(await status("%E0%A4%A"), 400);
  assert.equal(await status("%2e%2e/%2e%2e/etc/passwd"), 404);
  assert.equal(await status("..%2f..%2fetc%2fpasswd"), 403);
  assert.equal(await status("index.html"), 200);
});

test("a key pressed while a demo plays is not kept for the first frame after it", async () => {
  const { page } = await open(`${url}index.html?demo=tour&stop-after=300`);
  await waitForFrames(page, 300);
  for (const key of ["AltRight", "Space"]) {
    await page.keyboard.down(key);
    await page.keyboard.up(key);
  }
  await runTo(page, 420);
  const demo = await playedDemo(page);
  const steps = linesOf(demo).filter((line) => line !== "" && !line.startsWith("#"));
  const tour = linesOf(readFileSync(join(REPO, "demos/tour.demo"), "utf8"));
  let first = 0;
  const pressedAfterTheTour = [];
  for (const [frames, , , pressed] of steps.map((line) => line.trim().split(/\s+/))) {
    if (first >= 400 && pressed !== "-") {
      pressedAfterTheTour.push(first);
    }
    first += Number(frames);
  }
  assert.equal(first, 420, "the played demo's frames");
  assert.ok(tour.some((line) => /RALT|SPACE/.test(line)), "the tour presses keys of its own");
  assert.deepEqual(pressedAfterTheTour, [], `frames after the tour with a key pressed:\n${demo}`);
  await page.close();
});
