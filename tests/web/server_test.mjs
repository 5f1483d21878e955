// The page's static server (scripts/serve-web.mjs), run as `make serve-web`
// runs it, on a copy of the built page (PAGE_DIR, set by tests/web/run.sh)
// with a file beside the copy that it must never serve. Bursts of concurrent
// requests, each on its own connection to 127.0.0.1, and every answer checked
// against the file it names; then the server's memory.
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import { once } from "node:events";
import { cpSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { request } from "node:http";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { after, before, test } from "node:test";
import { brotliDecompressSync, gunzipSync } from "node:zlib";

assert.ok(process.env.PAGE_DIR, "PAGE_DIR is not set (tests/web/run.sh sets it)");
const PAGE_DIR = resolve(process.env.PAGE_DIR);
const SERVER = resolve(new URL("../../scripts/serve-web.mjs", import.meta.url).pathname);
const WAIT_MS = 20000;

const work = mkdtempSync(join(tmpdir(), "gridcaster-server-"));
const site = join(work, "site");
const SECRET = "kept outside the served folder\n";
let server;
let port;

// The served files, each with the type a browser needs for it.
const FILES = [
  { path: "/index.html", file: "index.html", type: "text/html; charset=utf-8" },
  { path: "/", file: "index.html", type: "text/html; charset=utf-8" },
  { path: "/index.js", file: "index.js", type: "text/javascript; charset=utf-8" },
  { path: "/index.wasm", file: "index.wasm", type: "application/wasm" },
  { path: "/index.data", file: "index.data", type: "application/octet-stream" },
];

// Starts the server program on `dir` and `port` and answers it with its
// standard output and error so far and how it ended, once it serves or ends.
async function start(dir, at) {
  const child = spawn(process.execPath, [SERVER, dir, String(at)], { stdio: ["ignore", "pipe", "pipe"] });
  const seen = { child, stdout: "", stderr: "", status: null };
  child.stdout.on("data", (chunk) => { seen.stdout += chunk; });
  child.stderr.on("data", (chunk) => { seen.stderr += chunk; });
  const ended = once(child, "close").then(([status]) => { seen.status = status; });
  const serving = new Promise((done) => child.stdout.on("data", () => seen.stdout.includes("\n") && done()));
  let timer;
  await Promise.race([ended, serving, new Promise((done) => { timer = setTimeout(done, WAIT_MS); })]);
  clearTimeout(timer);
  return seen;
}

before(async () => {
  cpSync(PAGE_DIR, site, { recursive: true });
  writeFileSync(join(work, "secret.txt"), SECRET);
  writeFileSync(join(site, ".hidden"), SECRET);
  server = await start(site, 0);
  const match = server.stdout.match(/at http:\/\/127\.0\.0\.1:(\d+)\//);
  assert.ok(match, `the server printed no address: ${server.stdout}${server.stderr}`);
  port = Number(match[1]);
});

after(() => {
  server?.child.kill();
  rmSync(work, { recursive: true, force: true });
});

// One request on its own connection, its path sent as it is written; answers
// the status, the headers and the body's bytes.
function get(path, { method = "GET", headers = {}, host = "127.0.0.1" } = {}) {
  return new Promise((done, failed) => {
    const sent = request({ host, port, path, method, headers, agent: false }, (response) => {
      const chunks = [];
      response.on("data", (chunk) => chunks.push(chunk));
      response.on("end", () => done({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
      response.on("error", failed);
    });
    sent.setTimeout(WAIT_MS, () => sent.destroy(new Error(`${path}: no answer in ${WAIT_MS} ms`)));
    sent.on("error", failed);
    sent.end();
  });
}

const rssKiB = (pid, field = "VmRSS") =>
  Number(readFileSync(`/proc/${pid}/status`, "utf8").match(new RegExp(`^${field}:\\s+(\\d+) kB`, "m"))[1]);

// What each kind of request must be answered with, given a file's first
// plain answer (its validators) and its bytes.
const KINDS = [
  { name: "plain", headers: () => ({}), status: 200, encoding: undefined },
  { name: "gzip", headers: () => ({ "accept-encoding": "gzip" }), status: 200, encoding: "gzip" },
  { name: "brotli", headers: () => ({ "accept-encoding": "br, gzip" }), status: 200, encoding: "br" },
  { name: "ETag", headers: (first) => ({ "if-none-match": first.headers.etag }), status: 304 },
  { name: "Last-Modified", headers: (first) => ({ "if-modified-since": first.headers["last-modified"] }), status: 304 },
  { name: "HEAD", method: "HEAD", headers: () => ({}), status: 200, encoding: undefined, head: true },
];

function expectAnswer(answer, { path, type, bytes, first }, kind) {
  const what = `${kind.name} ${path}`;
  assert.equal(answer.status, kind.status, `${what}: status`);
  if (kind.status === 304) {
    assert.equal(answer.body.length, 0, `${what}: a 304 has no body`);
    assert.equal(answer.headers.etag, first.headers.etag, `${what}: the 304's ETag`);
    return;
  }
  assert.equal(answer.headers["content-type"], type, `${what}: type`);
  assert.ok(answer.headers.etag && answer.headers["last-modified"], `${what}: validators`);
  assert.doesNotMatch(answer.headers["cache-control"] || "", /no-store/, `${what}: Cache-Control`);
  assert.equal(answer.headers["content-encoding"], kind.encoding, `${what}: Content-Encoding`);
  if (kind.encoding === undefined) {
    assert.equal(answer.headers["content-length"], String(bytes.length), `${what}: Content-Length`);
  }
  if (kind.head) {
    assert.equal(answer.body.length, 0, `${what}: a HEAD answer has no body`);
    return;
  }
  const unpack = { gzip: gunzipSync, br: brotliDecompressSync }[kind.encoding] || ((body) => body);
  assert.ok(unpack(answer.body).equals(bytes), `${what}: the body is not the file`);
  if (kind.encoding !== undefined) {
    assert.ok(answer.body.length < bytes.length, `${what}: ${answer.body.length} bytes compressed of ${bytes.length}`);
  }
}

test("bursts of concurrent requests are each answered with the file, its type, length, validators and encoding, " +
  "and the server's memory stays bounded", async () => {
  const files = [];
  for (const entry of FILES) {
    const bytes = readFileSync(join(site, entry.file));
    const first = await get(entry.path);
    expectAnswer(first, { ...entry, bytes, first }, KINDS[0]);
    files.push({ ...entry, bytes, first });
  }
  // The same file answered again later keeps its validators, so a browser's
  // cache stays good between visits.
  assert.equal((await get("/index.wasm")).headers.etag, files[3].first.headers.etag);
  const cases = files.flatMap((file) => KINDS.map((kind) => ({ file, kind })));
  const BURSTS = 8;
  const AT_ONCE = 600;
  const rssBefore = rssKiB(server.child.pid);
  const rssAfterBurst = [];
  for (let burst = 0; burst < BURSTS; ++burst) {
    const sent = Array.from({ length: AT_ONCE }, (_, i) => cases[(burst * AT_ONCE + i) % cases.length]);
    const answers = await Promise.all(sent.map(({ file, kind }) =>
      get(file.path, { method: kind.method, headers: kind.headers(file.first) })));
    answers.forEach((answer, i) => expectAnswer(answer, sent[i].file, sent[i].kind));
    rssAfterBurst.push(rssKiB(server.child.pid));
  }
  const peak = rssKiB(server.child.pid, "VmHWM");
  const mib = (kib) => Math.round(kib / 1024);
  console.log(`the server's memory: ${mib(rssBefore)} MiB before ${BURSTS} bursts of ${AT_ONCE} requests, ` +
    `${rssAfterBurst.map(mib).join(", ")} MiB after each, ${mib(peak)} MiB at its peak`);
  // Answering a few requests at a time, the server peaks near 160 MiB here;
  // answering every request of a burst at once, above 220 MiB, and a server
  // that read each file whole for each request, above 300 MiB.
  assert.ok(peak < 192 * 1024, `the server's memory peaked at ${mib(peak)} MiB`);
  // Once the first bursts have grown the server's heaps, what a burst leaves
  // behind is taken again by the next, not added to.
  const [half, last] = [rssAfterBurst[BURSTS / 2 - 1], rssAfterBurst.at(-1)];
  assert.ok(last < half + 24 * 1024, `the server's memory grew from ${mib(half)} MiB after burst ${BURSTS / 2} ` +
    `to ${mib(last)} MiB after the last`);
});

test("clients that hang up before their answer leave the server answering the others", async () => {
  const hungUp = Array.from({ length: 200 }, () => new Promise((done) => {
    const sent = request({ host: "127.0.0.1", port, path: "/index.wasm", headers: { "accept-encoding": "br" },
      agent: false });
    sent.on("error", done);
    sent.on("close", done);
    sent.end(() => sent.destroy());
  }));
  await Promise.all(hungUp);
  const answers = await Promise.all(Array.from({ length: 100 }, () => get("/index.html")));
  assert.deepEqual(new Set(answers.map((answer) => answer.status)), new Set([200]));
});

test("nothing outside the served folder, nor a hidden file in it, is answered", async () => {
  const refused = [
    ["/../secret.txt", 403],
    ["/..%2fsecret.txt", 403],
    ["/%2e%2e/secret.txt", 403],
    ["/%2e%2e%2fsecret.txt", 403],
    ["/index.html/../../secret.txt", 403],
    ["/%5c..%5csecret.txt", 403],
    ["/" + encodeURIComponent(join(work, "secret.txt")), 404],
    ["/.hidden", 404],
    ["/no_such_file", 404],
    ["/%E0%A4%A", 400],
  ];
  for (const [path, status] of refused) {
    const answer = await get(path);
    assert.equal(answer.status, status, `${path}: status`);
    assert.ok(!answer.body.toString().includes(SECRET.trim()), `${path}: answered the file`);
  }
  assert.equal((await get("/index.html", { method: "POST" })).status, 405, "POST");
  assert.equal(statSync(join(work, "secret.txt")).size, SECRET.length, "the file outside is still there");
});

test("the server listens on 127.0.0.1 only", async () => {
  for (const host of ["127.0.0.2", "::1"]) {
    await assert.rejects(get("/index.html", { host }), { code: "ECONNREFUSED" }, `${host} was answered`);
  }
  assert.equal((await get("/index.html")).status, 200, "127.0.0.1 is answered");
});

test("a port in use is answered with one line and status 1", async () => {
  const second = await start(site, port);
  if (second.status === null) {
    second.child.kill();
  }
  assert.equal(second.status, 1, `status; standard output: ${second.stdout}`);
  assert.equal(second.stdout, "");
  assert.match(second.stderr, new RegExp(`^serve-web: port ${port} on 127\\.0\\.0\\.1 is in use[^\\n]*\\n$`));
  const broken = spawnSync(process.execPath, [SERVER, site, "no-port"], { encoding: "utf8", timeout: WAIT_MS });
  assert.equal(broken.status, 1, "a port that is not a number");
  assert.match(broken.stderr, /^serve-web: [^\n]+\n$/);
});
