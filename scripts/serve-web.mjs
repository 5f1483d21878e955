// Serves the browser's page (build/web, from `make web`) on 127.0.0.1 only,
// through the static server packages pinned in scripts/web-server (installed
// by install-deps.sh into .cache/web-server): serve-static answers each file
// with its type (application/wasm for the game's code), its length, an ETag
// and a Last-Modified date, and a browser that comes back revalidates with
// them, so an unchanged file answers 304 instead of its bytes again;
// compression sends gzip or brotli to a browser that takes them. Nothing
// outside the folder is served. `make serve-web` runs it; the page's tests
// import `serve` and give it a port of 0 (any free one).
//
//   node scripts/serve-web.mjs [DIR] [PORT]
import zlib from "node:zlib";
import { STATUS_CODES, createServer } from "node:http";
import { createRequire } from "node:module";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const REPO = fileURLToPath(new URL("..", import.meta.url));
const modules = resolve(REPO, process.env.WEB_SERVER_MODULES || ".cache/web-server/node_modules");
const load = createRequire(join(modules, "noop.js"));
const compression = load("compression");
const serveStatic = load("serve-static");

// The answer to a request serve-static refuses (404 for a missing file, 403
// for a path that climbs out of the folder, 400 for a malformed one, 405 for
// a method other than GET and HEAD).
function refuse(response, error) {
  if (response.headersSent) {
    response.destroy();
    return;
  }
  const status = error?.status || 404;
  response.writeHead(status, { "Content-Type": "text/plain; charset=utf-8" });
  response.end(`${status} ${STATUS_CODES[status] || ""}\n`);
}

// Requests answered at once; the others wait their turn. A compressed answer
// holds a compressor's state until it is sent (brotli's window is kept to
// 512 KiB, larger than any of the page's files), so a burst of connections
// answered all at once would hold as many.
const ANSWERING_AT_ONCE = 32;
// A connection that neither sends nor takes a byte for this long is closed,
// so a client that stops reading cannot keep its turn.
const IDLE_MS = 30000;

// Answers the server, listening, and its address.
export function serve(dir, port) {
  const files = serveStatic(resolve(dir), { fallthrough: false, index: ["index.html"] });
  const compress = compression({ brotli: { params: { [zlib.constants.BROTLI_PARAM_LGWIN]: 19 } } });
  const waiting = [];
  let answering = 0;
  const answer = (request, response) => {
    ++answering;
    response.once("close", () => {
      --answering;
      answerWaiting();
    });
    compress(request, response, () => files(request, response, (error) => refuse(response, error)));
  };
  // A client that hung up while its request waited is not answered.
  const answerWaiting = () => {
    while (answering < ANSWERING_AT_ONCE && waiting.length > 0) {
      const [request, response] = waiting.shift();
      if (!request.socket.destroyed) {
        answer(request, response);
      }
    }
  };
  const server = createServer((request, response) => {
    waiting.push([request, response]);
    answerWaiting();
  });
  server.setTimeout(IDLE_MS);
  return new Promise((resolved, rejected) => {
    server.once("error", rejected);
    server.listen(port, "127.0.0.1", () =>
      resolved({ server, url: `http://127.0.0.1:${server.address().port}/` }));
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const dir = process.argv[2] || join(REPO, "build", "web");
  const port = Number(process.argv[3] || 8080);
  try {
    const { url } = await serve(dir, port);
    console.log(`serving ${dir} at ${url} (Ctrl+C stops it)`);
  } catch (error) {
    const why = error.code === "EADDRINUSE" ? `port ${port} on 127.0.0.1 is in use (make serve-web WEB_PORT=N serves on N)`
      : error.message;
    console.error(`serve-web: ${why}`);
    process.exit(1);
  }
}
