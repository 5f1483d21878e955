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
import { cpSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { after, before, test as everyTest } from "node:test";
import { pathToFileURL } from "node:url";

import { serve } from "../../scripts/serve-web.mjs";
import { launchChromium, pathFromEnv, servePage, shardedTest, waitForFrames } from "./browser.mjs";

const test = shardedTest(everyTest);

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
// does not depend on the machine's speed. With `stalls`, the refresh numbered
// n (from 1) comes `stalls[n]` ms after the one before instead of one
// refresh's time. `window.playedByRefresh` holds the frame count after each.
function fakeDisplay(hz, refreshes, stalls = {}) {
  let now = 1000;
  window.refreshesDone = 0;
  window.playedByRefresh = [];
  performance.now = () => now;
  window.requestAnimationFrame = (callback) => {
    if (window.refreshesDone === refreshes) {
      return 0;
    }
    return setTimeout(() => {
      ++window.refreshesDone;
      now += stalls[window.refreshesDone] ?? 1000 / hz;
      callback(now);
      window.playedByRefresh.push(Module._gridcaster_frames());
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
    canvasShown: document.getElementById("canvas").getClientRects().length > 0,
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

// The native demo player's state after the last frame of `demo`, as its trace writes it.
function nativeFinalState(name, demo) {
  const file = join(work, `${name}.demo`);
  const trace = join(work, `${name}.trace`);
  writeFileSync(file, demo);
  execFileSync(NATIVE_PLAYER, [file, "--trace", trace], { cwd: REPO, stdio: "ignore" });
  return linesOf(readFileSync(trace, "utf8")).at(-1) + "\n";
}

test("after a stall the catch-up clock plays at most a quarter second's frames and then 60 a second again",
  async () => {
    for (const hz of [30, 60, 144]) {
      // The first refresh, half a second of refreshes, a 2 s stall, half a
      // second, a 210 ms stall, half a second.
      const half = hz / 2;
      const long = half + 2;
      const short = long + half + 1;
      const refreshes = short + half;
      const page = await browser.newPage();
      await page.evaluateOnNewDocument(fakeDisplay, hz, refreshes, { [long]: 2000, [short]: 210 });
      await page.goto(`${url}index.html`);
      await page.waitForFunction((n) => window.refreshesDone === n, { timeout: WAIT_MS, polling: 50 }, refreshes);
      const played = await page.evaluate(() => window.playedByRefresh);
      // played[i] is the count after refresh i + 1; half a second is the hz / 2 refreshes after `from`.
      const during = (refresh) => played[refresh - 1] - played[refresh - 2];
      const halfSecond = (from) => played[from + half - 1] - played[from - 1];
      assert.equal(during(long), 15, `${hz} Hz: frames played by the refresh after the 2 s stall`);
      assert.ok(during(short) >= 12 && during(short) <= 13, `${hz} Hz: ${during(short)} frames after 210 ms`);
      for (const [from, what] of [[1, "before the stalls"], [long, "after the 2 s stall"], [short, "after 210 ms"]]) {
        assert.ok(Math.abs(halfSecond(from) - 30) <= 1, `${hz} Hz: ${halfSecond(from)} frames in half a second ${what}`);
      }
      await page.close();
    }
  });

// The page's display slowed to `hz` callbacks a second of real time.
function slowDisplay(hz) {
  window.callbacks = [];
  window.requestAnimationFrame = (callback) => setTimeout(() => {
    // The time the page's clock reads as the callback starts.
    const at = performance.now();
    callback(at);
    window.callbacks.push([at, Module._gridcaster_frames()]);
  }, 1000 / hz);
}

test("a display slowed to 10 and 20 callbacks a second still plays 60 frames a second, as the demo player replays them",
  async (t) => {
    for (const hz of [10, 20]) {
      const page = await browser.newPage();
      await page.evaluateOnNewDocument(slowDisplay, hz);
      await page.goto(`${url}index.html`);
      await waitForFrames(page, 1);
      // Walking and strafing: turning would ask the two builds' sine and
      // cosine, whose last bits differ, so the native player's replay is exact.
      for (const key of ["KeyW", "AltLeft", "KeyD"]) await page.keyboard.down(key);
      await new Promise((done) => setTimeout(done, 2000));
      for (const key of ["KeyD", "AltLeft", "KeyW"]) await page.keyboard.up(key);
      const callbacks = await page.evaluate(() => window.callbacks);
      const [[t0, f0], [t1, f1]] = [callbacks[2], callbacks.at(-1)];
      const rate = ((f1 - f0) * 1000) / (t1 - t0);
      t.diagnostic(`${hz} callbacks a second: ${rate.toFixed(2)} frames a second over ${f1 - f0} frames`);
      assert.ok(Math.abs(rate - 60) <= 1.2, `${hz} callbacks a second: ${rate} frames a second`);
      await stopNow(page);
      const demo = await playedDemo(page);
      assert.match(demo, /^\d+\s+\S+\s+W,D,LALT\s+-\s*$/m, `W, left Alt and D were held:\n${demo}`);
      assert.equal(await page.evaluate(() => UTF8ToString(Module._gridcaster_state())),
        nativeFinalState(`slow_${hz}`, demo), `${hz} callbacks a second: the state after the last frame`);
      await page.close();
    }
  });

// The canvas's box, the page's widths and whether the touch buttons show.
const pageLayout = (page) => page.evaluate(() => {
  const box = (id) => document.getElementById(id).getBoundingClientRect();
  const view = box("canvas");
  return {
    view: [view.x, view.y, view.width, view.height],
    panelTop: box("output").top,
    scrollWidth: document.documentElement.scrollWidth,
    clientWidth: document.documentElement.clientWidth,
    touchShown: document.getElementById("touch").getClientRects().length > 0,
    rendering: getComputedStyle(document.getElementById("canvas")).imageRendering,
  };
});

test("on every screen the whole view shows at its sharp size, with no sideways scrolling, and stays put while loading",
  async (t) => {
    // CSS pixels; the view's size by the rule: a whole multiple of 800 x 450
    // where it fills 80 % of the window, else the largest 16:9 that fits.
    const screens = [
      { window: [1280, 720], view: [1280, 720] },
      { window: [1366, 768], view: [1365, 768] },
      { window: [1920, 1080], view: [1920, 1080] },
      { window: [800, 600], view: [800, 450] },
      { window: [390, 844], view: [390, 219] },
      { window: [844, 390], view: [693, 390] },
      { window: [1700, 1000], view: [1600, 900] },
      { window: [1280, 720], ratio: 2, view: [1200, 675] },
    ];
    const page = await browser.newPage();
    // Where the canvas is at each change of the status line while loading.
    await page.evaluateOnNewDocument(() => {
      window.boxesWhileLoading = [];
      document.addEventListener("DOMContentLoaded", () => {
        const keep = () => {
          const b = document.getElementById("canvas").getBoundingClientRect();
          window.boxesWhileLoading.push([b.x, b.y, b.width, b.height]);
        };
        keep();
        new MutationObserver(keep).observe(document.getElementById("notice"), { childList: true, subtree: true });
      });
    });
    for (const { window: [width, height], ratio = 1, view } of screens) {
      const name = `${width} x ${height}` + (ratio === 1 ? "" : ` at ratio ${ratio}`);
      await page.setViewport({ width, height, deviceScaleFactor: ratio });
      await page.goto(`${url}index.html?stop-after=1`);
      await waitForFrames(page, 1);
      const layout = await pageLayout(page);
      t.diagnostic(`${name}: the view is ${layout.view[2]} x ${layout.view[3]} at (${layout.view[0]}, ${layout.view[1]})`);
      assert.deepEqual(layout.view.slice(2), view, `${name}: the view's size`);
      const [x, y, w, h] = layout.view;
      assert.ok(x >= 0 && y >= 0 && x + w <= width && y + h <= height, `${name}: the view lies in the window`);
      assert.equal(layout.scrollWidth, layout.clientWidth, `${name}: no sideways scrolling`);
      assert.ok(layout.panelTop >= y + h, `${name}: the text panel is below the view`);
      assert.equal(layout.touchShown, false, `${name}: no touch buttons without touch`);
      assert.equal(layout.rendering, "pixelated", `${name}: scaled by the nearest pixel`);
      const boxes = await page.evaluate(() => window.boxesWhileLoading);
      assert.ok(boxes.length >= 2, `${name}: the status line changed while loading`);
      for (const box of boxes) {
        assert.deepEqual(box, layout.view, `${name}: the view moved while loading`);
      }
    }
    // A window resized while the game runs resizes the view.
    await page.setViewport({ width: 1920, height: 1080, deviceScaleFactor: 2 });
    await page.waitForFunction(() => document.getElementById("canvas").getBoundingClientRect().width === 1920,
      { timeout: WAIT_MS });
    await page.setViewport({ width: 1280, height: 720, deviceScaleFactor: 2 });
    await page.waitForFunction(() => document.getElementById("canvas").getBoundingClientRect().width === 1200,
      { timeout: WAIT_MS });
    // At ratio 2 the 3 x view covers whole device pixels: the demo player's view tripled.
    const shot = join(work, "ratio_2.png");
    await (await page.$("canvas")).screenshot({ path: shot });
    const native = play(NATIVE_PLAYER, "ratio_2", "1 0.016666668 - -\n", [0]);
    const sharp = rgb(shot);
    assert.equal(sharp.length, 2400 * 1350 * 3, "the canvas covers 2400 x 1350 device pixels");
    assert.equal(differingPixels(sharp, rgb(frameFile(native.dir, 0, "png"), "-sample", "300%")), 0,
      "device pixels that differ from the demo player's view tripled");
    await page.close();
  });

const noticeOf = (page) => page.$eval("#notice", (e) => e.textContent);
const shown = (page, id) => page.evaluate((i) => document.getElementById(i).getClientRects().length > 0, id);

test("F and the button fill the screen; Escape leaves fullscreen first, then ends the game, which can start again",
  async () => {
    const { page } = await open(`${url}index.html`);
    await waitForFrames(page, 1);
    const fullscreen = () => page.evaluate(() => document.fullscreenElement?.id ?? null);
    await page.keyboard.press("KeyF");
    await page.waitForFunction(() => document.fullscreenElement !== null, { timeout: WAIT_MS });
    assert.equal(await fullscreen(), "stage", "the view and its buttons fill the screen");
    assert.deepEqual((await pageLayout(page)).view.slice(2), [1600, 900], "at the sharp size");
    assert.deepEqual(await page.evaluate(() => [Module.canvas.width, Module.canvas.height]), [WIDTH, HEIGHT],
      "the picture drawn is the same");
    await page.keyboard.press("Escape");
    await page.waitForFunction(() => document.fullscreenElement === null, { timeout: WAIT_MS });
    const playing = await frames(page);
    await waitForFrames(page, playing + 10);
    assert.doesNotMatch(await noticeOf(page), /ended/, "the first Escape only left fullscreen");

    await page.click("#fullscreen");
    await page.waitForFunction(() => document.fullscreenElement !== null, { timeout: WAIT_MS });
    await page.keyboard.press("KeyF");
    await page.waitForFunction(() => document.fullscreenElement === null, { timeout: WAIT_MS });

    await page.keyboard.press("Escape");
    const last = await frames(page);
    await new Promise((done) => setTimeout(done, 500));
    assert.ok(await frames(page) <= last + 1, "the loop stopped");
    assert.equal(await noticeOf(page), "The game has ended: you pressed Escape.");
    assert.ok(await shown(page, "again"), "a way to play again");
    await Promise.all([page.waitForNavigation(), page.click("#again")]);
    await waitForFrames(page, 5);
    assert.equal(await noticeOf(page), "Playing.");
    await page.close();
  });

test("touch buttons, several at once, make the keys' input; on a touch screen only", async () => {
  const page = await browser.newPage();
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 1, hasTouch: true, isMobile: true });
  await page.goto(`${url}index.html`);
  await waitForFrames(page, 1);
  const layout = await pageLayout(page);
  assert.equal(layout.touchShown, true);
  const [, vy, , vh] = layout.view;
  const centre = (label) => page.evaluate((l) => {
    const box = document.querySelector(`#touch button[aria-label="${l}"]`).getBoundingClientRect();
    return { x: box.x + box.width / 2, y: box.y + box.height / 2, top: box.top };
  }, label);
  const labels = await page.$$eval("#touch button", (all) => all.map((b) => b.getAttribute("aria-label")));
  assert.deepEqual(labels.sort(), ["Fire", "Show or hide the map", "Strafe left", "Strafe right", "Turn left",
    "Turn right", "Walk backwards", "Walk forwards"]);
  assert.ok((await centre("Walk forwards")).top >= vy + vh, "on a portrait phone the buttons are below the view");

  const cdp = await page.createCDPSession();
  const touch = (type, points) => cdp.send("Input.dispatchTouchEvent", { type, touchPoints: points });
  const pause = (ms) => new Promise((done) => setTimeout(done, ms));
  // One finger down, a second beside it, one of them up (`staying` is the
  // finger left on the screen), then the other.
  const twoFingers = async (first, second, staying) => {
    await touch("touchStart", [first]);
    await pause(300);
    await touch("touchStart", [first, second]);
    await pause(300);
    await touch("touchEnd", [staying]);
    await pause(300);
    await touch("touchEnd", []);
    await pause(200);
  };
  // Walk, then turn as well with a second finger, which lifts first.
  const forwards = { ...(await centre("Walk forwards")), id: 1 };
  await twoFingers(forwards, { ...(await centre("Turn right")), id: 2 }, forwards);
  // Turning left, then strafing as well: A stays down while either holds it.
  const strafe = { ...(await centre("Strafe left")), id: 4 };
  await twoFingers({ ...(await centre("Turn left")), id: 3 }, strafe, strafe);
  for (const label of ["Fire", "Show or hide the map"]) {
    await touch("touchStart", [{ ...(await centre(label)), id: 5 }]);
    await pause(50);
    await touch("touchEnd", []);
    await pause(200);
  }
  await stopNow(page);
  const demo = await playedDemo(page);
  const keyed = linesOf(demo).filter((line) => !line.startsWith("#")).map((line) => line.trim().split(/\s+/))
    .map(([, , held, pressed]) => `${held} ${pressed}`).filter((step) => step !== "- -");
  assert.deepEqual(keyed, ["W -", "W,D -", "D -", "A -", "A,LALT -", "A -", "- SPACE", "- RALT"], `the touch game:\n${demo}`);
  await page.close();
});

test("the game downloaded as a demo replays in the native player as the canvas showed it, and opens in the page",
  async () => {
    const downloads = join(work, "downloads");
    mkdirSync(downloads);
    const cdp = await browser.target().createCDPSession();
    await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
    const { page } = await open(`${url}index.html?stop-after=60`);
    await waitForFrames(page, 60);
    const early = await canvasRgb(page);
    await page.evaluate(() => Module._gridcaster_run_to(1e9));
    // Walking and strafing, which both builds play alike (not turning).
    const pause = (ms) => new Promise((done) => setTimeout(done, ms));
    await page.keyboard.down("KeyW");
    await pause(400);
    await page.keyboard.up("KeyW");
    await page.keyboard.down("AltLeft");
    await page.keyboard.down("KeyA");
    await pause(300);
    await page.keyboard.up("KeyA");
    await page.keyboard.up("AltLeft");
    const count = await stopNow(page);
    const late = await canvasRgb(page);
    await page.click("#download");
    let name;
    await page.waitForFunction(() => true);
    for (let tries = 0; !name && tries < 100; ++tries) {
      await new Promise((done) => setTimeout(done, 100));
      name = readdirSync(downloads).find((file) => file.endsWith(".demo"));
    }
    assert.match(name ?? "", /^gridcaster-\d{8}-\d{6}\.demo$/, "the downloaded file's name");
    const demo = readFileSync(join(downloads, name), "utf8");
    assert.equal(demo, await playedDemo(page), "the download is the page's recording");
    assert.match(demo, /^\d+\s+\S+\s+W\s+-\s*$/m, "it holds the keys played");
    assert.match(demo, /^\d+\s+\S+\s+A,LALT\s+-\s*$/m, "it holds the keys played");
    const native = play(NATIVE_PLAYER, "downloaded", demo, [59, count - 1]);
    assert.equal(differingPixels(early, stretchedView(native.dir, 59)), 0, "frame 59 differs from the canvas");
    assert.equal(differingPixels(late, stretchedView(native.dir, count - 1)), 0,
      `frame ${count - 1} differs from the canvas`);

    // Opened from the page, the demo plays from the start, then the keys take over.
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click("#open")]);
    await Promise.all([page.waitForNavigation(), chooser.accept([join(downloads, name)])]);
    assert.match(page.url(), /[?&]opened=gridcaster-/);
    await waitForFrames(page, 60);
    assert.equal(differingPixels(await canvasRgb(page), early), 0, "the opened demo's frame 59");
    assert.equal(await noticeOf(page), "Stopped after 60 frames, as ?stop-after in the address asks.");
    await runTo(page, count);
    assert.equal(differingPixels(await canvasRgb(page), late), 0, `the opened demo's frame ${count - 1}`);
    await page.evaluate((n) => Module._gridcaster_run_to(n), count + 30);
    await waitForFrames(page, count);
    await page.keyboard.down("KeyS");
    await waitForFrames(page, count + 30);
    await page.keyboard.up("KeyS");
    const replayed = linesOf(await playedDemo(page)).filter((line) => !line.startsWith("#"));
    assert.match(replayed.at(-1), /^\d+\s+\S+\s+S\s+-\s*$/, "the keys took over after the demo");

    // Dropped on the page, a demo file plays as well.
    await Promise.all([page.waitForNavigation(), page.evaluate((text) => {
      const files = new DataTransfer();
      files.items.add(new File([text], "dropped.demo"));
      document.getElementById("stage").dispatchEvent(new DragEvent("drop", { dataTransfer: files, bubbles: true }));
    }, demo)]);
    assert.match(page.url(), /[?&]opened=dropped\.demo/);
    await waitForFrames(page, 60);
    assert.equal(differingPixels(await canvasRgb(page), early), 0, "the dropped demo's frame 59");
    await page.close();
    await cdp.detach();
  });

test("the recording stops growing at its limit, and the page says so", async () => {
  const { page } = await open(`${url}index.html?demo=tour&recording-limit=400`);
  await page.waitForFunction(() => !document.getElementById("recording").hidden, { timeout: WAIT_MS });
  const size = () => page.evaluate(() => FS.stat("/played.demo").size);
  const full = await size();
  assert.ok(full >= 400 && full < 460, `the recording's ${full} bytes`);
  await waitForFrames(page, (await frames(page)) + 60);
  assert.equal(await size(), full, "no byte more");
  assert.match(await page.$eval("#recording", (e) => e.textContent), /^The recording is full \(400 bytes\)/);
  const kept = await playedDemo(page);
  const frameCount = linesOf(kept).filter((line) => !line.startsWith("#")).reduce((n, line) => n + parseInt(line), 0);
  assert.ok(frameCount > 0 && frameCount < 400, `the recording keeps the first ${frameCount} frames`);
  play(NATIVE_PLAYER, "full", kept, [frameCount - 1]);
  await page.close();
});

test("a player's page: labelled buttons, the keys, loading in bytes, every stop said, raylib's lines as information, " +
  "a favicon", async () => {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 720, deviceScaleFactor: 1 });
  const messages = [];
  const refused = [];
  page.on("console", (message) => messages.push([message.type(), message.text()]));
  page.on("response", (response) => response.status() >= 400 && refused.push(response.url()));
  await page.evaluateOnNewDocument(() => {
    window.notices = [];
    document.addEventListener("DOMContentLoaded", () => {
      const notice = document.getElementById("notice");
      new MutationObserver(() => window.notices.push(notice.textContent)).observe(notice, { childList: true });
    });
  });
  // A first visit: the browser's cache, which revalidates the files the
  // earlier tests loaded, would answer at once.
  await page.setCacheEnabled(false);
  const cdp = await page.createCDPSession();
  // Uncompressed, so the .wasm's length is known and arrives in several parts.
  await cdp.send("Network.enable");
  await cdp.send("Network.setExtraHTTPHeaders", { headers: { "Accept-Encoding": "identity" } });
  await cdp.send("Network.emulateNetworkConditions",
    { offline: false, latency: 20, downloadThroughput: 400 * 1024, uploadThroughput: 400 * 1024 });
  await page.goto(`${url}index.html?stop-after=0`);
  await page.waitForFunction(() => /^Stopped/.test(document.getElementById("notice").textContent),
    { timeout: WAIT_MS });
  assert.equal(await noticeOf(page), "Stopped before the first frame, as ?stop-after=0 in the address asks.");
  const loaded = (await page.evaluate(() => window.notices))
    .map((text) => /^Loading the game: ([\d,]+)(?: of ([\d,]+))? bytes$/.exec(text)).filter(Boolean)
    .map((match) => Number(match[1].replaceAll(",", "")));
  assert.ok(loaded.length >= 3, `loading said its bytes ${loaded.length} times`);
  assert.ok(loaded.at(-1) >= statSync(join(PAGE_DIR, "index.wasm")).size, `${loaded.at(-1)} bytes loaded at last`);
  assert.deepEqual(loaded, [...loaded].sort((a, b) => a - b), "the count only grows");

  const controls = await page.$$eval("button", (all) => all.map((b) => b.getAttribute("aria-label")));
  assert.ok(controls.every((label) => label && label.length > 3), `every button labelled: ${controls}`);
  for (const label of ["Play again", "Download the game played so far as a demo file",
    "Fill the screen with the game (F)", "Open a demo file and play it here"]) {
    assert.ok(controls.includes(label), `a button "${label}"`);
  }
  const keys = await page.$eval("#keys", (e) => e.textContent);
  for (const key of ["W / S", "A / D", "left Alt + A / D", "Space", "right Alt", "F", "Escape"]) {
    assert.ok(keys.includes(key), `the keys name ${key}`);
  }
  assert.deepEqual(refused, [], "requests answered with an error (a favicon among them)");
  assert.ok(await page.$('link[rel="icon"]'), "a favicon");
  const info = messages.filter(([type]) => type === "info").map(([, text]) => text);
  assert.ok(info.some((text) => text.startsWith("TEXTURE: ")) && info.length > 20, "raylib's lines as information");
  assert.deepEqual(messages.filter(([type, text]) => type === "warning" && !text.startsWith("GL: ")), [],
    "warnings apart from raylib's own about the browser's GL");
  assert.equal(messages.filter(([type]) => type === "log").length, START_LINES, "the game's own lines stay");
  await page.close();
});
