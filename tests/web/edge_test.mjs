// The page's edge against the desktop and the native demo player rather than
// against the page's own record: its pace and frame time, key repeats, focus
// lost with keys held, keys at every scroll position, and a lost WebGL
// context. The page's clock and display are the test's (handDisplay), and
// the keys are Chromium's own key events (Input.dispatchKeyEvent, a key sent
// down again while down is an auto-repeat), so what each frame saw is known
// to the frame. tests/web/run.sh starts it with PAGE_DIR, NATIVE_PLAYER and
// NODE_MODULES.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { after, before, test } from "node:test";

import { handDisplay, pathFromEnv, servePage, waitForDisplay } from "./browser.mjs";

const PAGE_DIR = pathFromEnv("PAGE_DIR");
const NATIVE_PLAYER = pathFromEnv("NATIVE_PLAYER");
const REPO = resolve(new URL("../..", import.meta.url).pathname);

// The desktop's frame time at its 60 frames a second, as a demo writes it.
const DESKTOP_FRAME_TIME = "0.016666668";
const VIEW = [800, 450];
const WAIT_MS = 30000;

const work = mkdtempSync(join(tmpdir(), "gridcaster-edge-"));
let session;

before(async () => {
  session = await servePage(PAGE_DIR);
});

after(async () => {
  await session?.close();
  rmSync(work, { recursive: true, force: true });
});

// A page on the test's display, waiting for its first refresh; the lines the
// game prints are kept, and so is the count of key events sent as repeats.
async function open(query = "") {
  const page = await session.browser.newPage();
  await page.setViewport({ width: 1700, height: 1000, deviceScaleFactor: 1 });
  const printed = [];
  page.on("console", (message) => message.type() === "log" && printed.push(message.text()));
  await page.evaluateOnNewDocument(handDisplay);
  await page.evaluateOnNewDocument(() => {
    window.repeats = 0;
    window.addEventListener("keydown", (event) => { window.repeats += event.repeat ? 1 : 0; }, true);
  });
  await page.goto(`${session.url}index.html${query}`);
  await waitForDisplay(page);
  return { page, printed };
}

const refresh = (page, count) => page.evaluate((n) => window.refresh(n), count);

// Holds `code` down through `frames` refreshes, sent again as an auto-repeat
// before every refresh after the first, as a keyboard repeats a held key.
async function hold(page, code, frames) {
  await page.keyboard.down(code);
  for (let i = 0; i < frames; ++i) {
    if (i > 0) {
      await page.keyboard.down(code);
    }
    await refresh(page, 1);
  }
  await page.keyboard.up(code);
}

// One entry a frame of a demo's [count, frame time, held, pressed] steps: a
// step's keys pressed are pressed on its first frame only.
const framesOfSteps = (steps) => steps.flatMap(([count, time, held, pressed]) =>
  Array.from({ length: Number(count) }, (_, i) => `${time} ${held} ${i === 0 ? pressed : "-"}`));

const stepsOf = (demo) => demo.split("\n").map((line) => line.replace(/#.*/, "").trim()).filter((line) => line !== "")
  .map((line) => line.split(/\s+/));

// The page's record of every frame's input.
const playedFrames = async (page) =>
  framesOfSteps(stepsOf(await page.evaluate(() => FS.readFile("/played.demo", { encoding: "utf8" }))));

// A demo of [count, held, pressed] steps at the desktop's frame time, and its frames.
const demoText = (steps) => steps.map(([count, held, pressed]) => `${count} ${DESKTOP_FRAME_TIME} ${held} ${pressed}\n`)
  .join("");
const framesOf = (steps) => framesOfSteps(steps.map(([count, held, pressed]) => [count, DESKTOP_FRAME_TIME, held,
  pressed]));

const rgb = (png, ...options) => execFileSync("convert", [png, ...options, "-alpha", "off", "-depth", "8", "rgb:-"],
  { maxBuffer: 64 << 20 });

// The native demo player's view of the last frame of `demo` (a file's text),
// its lines printed, and the canvas's pixels that differ from that view
// stretched to the canvas's size, a whole multiple of the view's.
let shots = 0;
async function canvasAgainstNative(page, name, demo) {
  const file = join(work, `${name}.demo`);
  writeFileSync(file, demo);
  const last = framesOfSteps(stepsOf(demo)).length - 1;
  const dir = join(work, name);
  const stdout = execFileSync(NATIVE_PLAYER, [file, "--png", dir, "--frames", String(last)],
    { cwd: REPO, stdio: ["ignore", "pipe", "ignore"] }).toString();
  const canvas = await page.$("canvas");
  const { width, height } = await canvas.boundingBox();
  const scale = width / VIEW[0];
  assert.ok(Number.isInteger(scale) && height === VIEW[1] * scale, `the canvas is ${width} x ${height}`);
  const shot = join(work, `canvas_${shots++}.png`);
  await canvas.screenshot({ path: shot });
  const shown = rgb(shot);
  const view = rgb(join(dir, `frame_${String(last).padStart(6, "0")}.png`), "-sample", `${scale * 100}%`);
  assert.equal(shown.length, view.length, "the canvas screenshot's size");
  let differing = 0;
  for (let i = 0; i < shown.length; i += 3) {
    differing += shown[i] !== view[i] || shown[i + 1] !== view[i + 1] || shown[i + 2] !== view[i + 2] ? 1 : 0;
  }
  return { differing, lines: stdout.split("\n").filter((line) => line !== "") };
}

test("each second of the page's clock plays the desktop's 60 frames of 1/60 s: the native demo player's view of " +
  "the same keys", async () => {
  const { page } = await open();
  const played = [await refresh(page, 1)];
  await hold(page, "KeyW", 60);
  played.push(await refresh(page, 0));
  await hold(page, "KeyD", 30);
  await refresh(page, 30);
  played.push(await refresh(page, 0));
  assert.deepEqual(played, [1, 61, 121], "frames played after the first refresh and after each second");
  const steps = [[1, "-", "-"], [60, "W", "-"], [30, "D", "-"], [30, "-", "-"]];
  assert.deepEqual(await playedFrames(page), framesOf(steps), "each frame's input as the page read it");
  const { differing } = await canvasAgainstNative(page, "pace", demoText(steps));
  assert.equal(differing, 0, "canvas pixels that differ from the native demo player's view");
  await page.close();
});

// Each key the game reads, held through some refreshes (with an auto-repeat
// before each after the first), and what each frame must see of it until
// the refresh after it was let go; a key the game does not read changes
// nothing, and a press let go before the next refresh is that frame's.
const KEYS = [
  ["KeyW", 3, [[3, "W", "-"], [1, "-", "-"]]],
  ["KeyS", 3, [[3, "S", "-"], [1, "-", "-"]]],
  ["KeyA", 3, [[3, "A", "-"], [1, "-", "-"]]],
  ["KeyD", 3, [[3, "D", "-"], [1, "-", "-"]]],
  ["AltLeft", 3, [[3, "LALT", "-"], [1, "-", "-"]]],
  ["Space", 3, [[1, "-", "SPACE"], [3, "-", "-"]]],
  ["AltRight", 3, [[1, "-", "RALT"], [3, "-", "-"]]],
  ["Space", 0, [[1, "-", "SPACE"]]],
  ["AltRight", 0, [[1, "-", "RALT"]]],
  ["KeyQ", 3, [[4, "-", "-"]]],
  ["ArrowUp", 3, [[4, "-", "-"]]],
  ["ShiftLeft", 3, [[4, "-", "-"]]],
];

test("each game key reaches the game under the desktop's name at the desktop's frame time, a repeat is no press, " +
  "and other keys change nothing", async () => {
  const { page } = await open();
  await refresh(page, 1);
  for (const [code, frames] of KEYS) {
    await hold(page, code, frames);
    await refresh(page, 1);
  }
  const repeats = KEYS.reduce((sum, [, frames]) => sum + Math.max(frames - 1, 0), 0);
  assert.equal(await page.evaluate(() => window.repeats), repeats, "key events sent as repeats");
  const frames = await playedFrames(page);
  let at = 1;
  for (const [code, held, seen] of KEYS) {
    const expected = framesOf(seen);
    assert.deepEqual(frames.slice(at, at + expected.length), expected, `the frames of ${code} held for ${held}`);
    at += expected.length;
  }
  assert.equal(frames.length, at, "frames recorded");
  await page.close();
});

test("held right Alt shows or hides the minimap once and held Space fires once, as the native demo player plays " +
  "one press of each", async () => {
  const { page, printed } = await open("?demo=tour");
  assert.equal(await refresh(page, 400), 400, "the tour's frames");
  const tour = readFileSync(join(REPO, "demos/tour.demo"), "utf8");
  // The native demo player's views have no minimap: the window draws it over them.
  await hold(page, "AltRight", 3);
  await refresh(page, 1);
  const shown = [[1, "-", "RALT"], [3, "-", "-"]];
  assert.ok((await canvasAgainstNative(page, "minimap_shown", tour + demoText(shown))).differing > 100000,
    "the minimap is shown over the view");
  await hold(page, "AltRight", 2);
  await hold(page, "Space", 4);
  await refresh(page, 2);
  assert.equal(await page.evaluate(() => window.repeats), 6, "key events sent as repeats");
  const { differing, lines } = await canvasAgainstNative(page, "minimap_hidden",
    tour + demoText([...shown, [1, "-", "RALT"], [1, "-", "-"], [1, "-", "SPACE"], [5, "-", "-"]]));
  assert.equal(differing, 0, "canvas pixels that differ from the native demo player's view");
  const shots = (all) => all.filter((line) => /^Raycast (hits|MISSES)$/.test(line));
  assert.equal(shots(lines).length, shots(readFileSync(join(REPO, "tests/demos/expected/tour.stdout"), "utf8")
    .split("\n")).length + 1, "the native demo player's shots: the tour's and one");
  assert.deepEqual(shots(printed), shots(lines), "the shots' lines printed");
  await page.close();
});

test("keys held when the page loses its focus are let go: another tab brought to the front with W down stops the " +
  "walk, as the native demo player plays it", async () => {
  const { page } = await open();
  await refresh(page, 1);
  await page.keyboard.down("KeyW");
  await refresh(page, 10);
  const other = await session.browser.newPage();
  await other.bringToFront();
  await page.waitForFunction(() => !document.hasFocus(), { timeout: WAIT_MS, polling: 20 });
  await refresh(page, 20);
  await page.bringToFront();
  await page.waitForFunction(() => document.hasFocus(), { timeout: WAIT_MS, polling: 20 });
  await refresh(page, 10);
  await other.close();
  const steps = [[1, "-", "-"], [10, "W", "-"], [30, "-", "-"]];
  assert.deepEqual(await playedFrames(page), framesOf(steps), "each frame's input as the page read it");
  const { differing } = await canvasAgainstNative(page, "blur", demoText(steps));
  assert.equal(differing, 0, "canvas pixels that differ from the native demo player's view");
  await page.keyboard.up("KeyW");
  await page.close();
});

// A point of the window off the canvas, which takes the wheel for itself.
function besideTheCanvas() {
  for (const [x, y] of [[window.innerWidth - 4, 4], [4, 4], [window.innerWidth - 4, window.innerHeight - 4],
    [4, window.innerHeight - 4]]) {
    if (document.elementFromPoint(x, y) !== Module.canvas) {
      return [x, y];
    }
  }
  throw new Error("the canvas covers the window");
}

test("at every scroll position held keys neither scroll the page nor stop reaching the game", async () => {
  const { page } = await open();
  await refresh(page, 1);
  // However the page is laid out, it is taller than the window.
  await page.evaluate(() => {
    const below = document.createElement("div");
    below.style.height = "3000px";
    document.body.append(below);
  });
  const bottom = await page.evaluate(() => document.documentElement.scrollHeight - window.innerHeight);
  const steps = [[1, "-", "-"]];
  for (const y of [0, Math.round(bottom / 2), bottom]) {
    await page.evaluate((to) => window.scrollTo(0, to), y);
    await page.waitForFunction((to) => window.scrollY === to, { timeout: WAIT_MS, polling: 20 }, y);
    for (const code of ["Space", "ArrowDown", "ArrowUp", "AltLeft", "AltRight", "ArrowRight", "ArrowLeft"]) {
      await hold(page, code, 3);
      assert.equal(await page.evaluate(() => window.scrollY), y, `held ${code} at ${y}`);
    }
    // A wheel's scroll while W is held keeps it held.
    await page.keyboard.down("KeyW");
    await refresh(page, 2);
    await page.mouse.move(...await page.evaluate(besideTheCanvas));
    await page.mouse.wheel({ deltaY: y === bottom ? -200 : 200 });
    await page.waitForFunction((from) => window.scrollY !== from, { timeout: WAIT_MS, polling: 20 }, y);
    await refresh(page, 2);
    await page.keyboard.up("KeyW");
    await refresh(page, 1);
    steps.push([1, "-", "SPACE"], [8, "-", "-"], [3, "LALT", "-"], [1, "-", "RALT"], [8, "-", "-"], [4, "W", "-"],
      [1, "-", "-"]);
  }
  assert.deepEqual(await playedFrames(page), framesOf(steps), "each frame's input as the page read it");
  await page.close();
});

test("a lost WebGL context stops the game and says so instead of leaving a frozen canvas", async () => {
  const { page } = await open();
  await refresh(page, 5);
  await page.evaluate(() => (Module.canvas.getContext("webgl2") || Module.canvas.getContext("webgl"))
    .getExtension("WEBGL_lose_context").loseContext());
  const shown = await page.waitForFunction(() => {
    const failure = document.getElementById("failure");
    return failure.checkVisibility() && failure.textContent;
  }, { timeout: WAIT_MS, polling: 20 });
  assert.match(await shown.jsonValue(), /WebGL/);
  assert.equal(await page.evaluate(() => Module.canvas.checkVisibility()), false, "the canvas is still shown");
  const stoppedAt = await refresh(page, 0);
  await page.keyboard.down("KeyW");
  assert.equal(await refresh(page, 30), stoppedAt, "frames played after the message");
  await page.keyboard.up("KeyW");
  await page.close();
});
