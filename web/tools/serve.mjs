// A small static server for the site: `make serve`, and the browser tests.
// Usage: node web/tools/serve.mjs DIR   (PORT and HOST from the environment;
// defaults http://127.0.0.1:8000).
//
// It serves the files inside DIR and nothing else: the request's path is
// taken segment by segment, and a segment that is "..", ".", or holds a
// slash, a backslash or a NUL once unescaped finds nothing (404), as does a
// link that leads out of DIR. A malformed escape is a bad request (400);
// no request can end the server. The build's compressed copies (FILE.br,
// FILE.gz) go to a browser that accepts them.
import { createReadStream, realpathSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { extname, join, relative, resolve, sep, isAbsolute } from "node:path";
import { fileURLToPath } from "node:url";

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".wasm": "application/wasm",
  ".txt": "text/plain; charset=utf-8",
  ".map": "application/json",
  ".json": "application/json",
  ".webmanifest": "application/manifest+json",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".woff2": "font/woff2",
};

// The page's own policy is in its <meta>; framing can only be refused by
// a header.
const securityHeaders = {
  "Content-Security-Policy": "frame-ancestors 'self'",
  "X-Frame-Options": "SAMEORIGIN",
  "X-Content-Type-Options": "nosniff",
  "Referrer-Policy": "no-referrer",
};

// The codings, best first, with the suffix of the build's copy.
const codings = [["br", ".br"], ["gzip", ".gz"]];

// The codings an Accept-Encoding header allows ("br;q=0" refuses br).
function accepted(header) {
  const allowed = new Set();
  for (const part of String(header || "").split(",")) {
    const [name, ...params] = part.trim().toLowerCase().split(";");
    const q = params.map((p) => p.trim()).find((p) => p.startsWith("q="));
    if (name && !(q && Number(q.slice(2)) === 0)) allowed.add(name);
  }
  return allowed;
}

// The file a request's path names inside base (a real path), or null.
// Throws URIError on a malformed escape.
function fileFor(base, pathname) {
  const segments = [];
  for (const raw of pathname.split("/")) {
    const s = decodeURIComponent(raw);
    if (s === "" || s === ".") continue;
    if (s === ".." || /[/\\\0]/.test(s)) return null;
    segments.push(s);
  }
  if (pathname.endsWith("/") || segments.length === 0) segments.push("index.html");
  return join(base, ...segments);
}

// True when file, links resolved, lies inside base.
function inside(base, file) {
  let real;
  try {
    real = realpathSync(file);
  } catch (e) {
    return false;
  }
  const rel = relative(base, real);
  return rel !== "" && !rel.startsWith(".." + sep) && rel !== ".." && !isAbsolute(rel);
}

function statFile(file) {
  try {
    const stat = statSync(file);
    return stat.isFile() ? stat : null;
  } catch (e) {
    return null;
  }
}

function answer(res, status, text) {
  res.writeHead(status, { "Content-Type": "text/plain; charset=utf-8", ...securityHeaders });
  res.end(text + "\n");
}

// What a connection may hold: at most maxConnections at once (more are
// closed as they come, before the process runs out of descriptors), and a
// client that has not sent its whole header within headersTimeout ms, or
// its whole request within requestTimeout ms, is cut off; the check runs
// every checkEvery ms.
const limits = { maxConnections: 256, headersTimeout: 10000, requestTimeout: 30000, checkEvery: 1000 };

// Serves the files under root. extra(req, res) may answer a request first
// (the tests' stand-in website); it returns true when it did. The limits
// above may be given lower (the tests do).
export function startServer({ root, port = 0, host = "127.0.0.1", extra = null, ...given }) {
  const { maxConnections, headersTimeout, requestTimeout, checkEvery } = { ...limits, ...given };
  const base = realpathSync(resolve(root));
  function handle(req, res) {
    if (extra && extra(req, res)) return;
    if (req.method !== "GET" && req.method !== "HEAD") {
      res.setHeader("Allow", "GET, HEAD");
      answer(res, 405, "method not allowed");
      return;
    }
    let file;
    try {
      file = fileFor(base, new URL(req.url, "http://x").pathname);
    } catch (e) {
      answer(res, 400, "bad request");
      return;
    }
    const stat = file && inside(base, file) ? statFile(file) : null;
    if (!stat) {
      answer(res, 404, "not found");
      return;
    }
    // The compressed copy the browser accepts, when the build made one.
    const allowed = accepted(req.headers["accept-encoding"]);
    let sent = file, sentStat = stat, coding = null;
    for (const [name, suffix] of codings) {
      const copy = allowed.has(name) ? statFile(file + suffix) : null;
      if (copy && inside(base, file + suffix)) {
        [sent, sentStat, coding] = [file + suffix, copy, name];
        break;
      }
    }
    const etag = `"${sentStat.size.toString(36)}-${Math.floor(sentStat.mtimeMs).toString(36)}${coding ? "-" + coding : ""}"`;
    const headers = {
      "Content-Type": types[extname(file)] || "application/octet-stream",
      "Cache-Control": "no-cache",
      ETag: etag,
      Vary: "Accept-Encoding",
      ...securityHeaders,
    };
    if (coding) headers["Content-Encoding"] = coding;
    if (req.headers["if-none-match"] === etag) {
      res.writeHead(304, headers);
      res.end();
      return;
    }
    headers["Content-Length"] = sentStat.size;
    res.writeHead(200, headers);
    if (req.method === "HEAD") {
      res.end();
      return;
    }
    const stream = createReadStream(sent);
    stream.on("error", () => res.destroy());
    stream.pipe(res);
  }
  const server = createServer({ headersTimeout, requestTimeout, connectionsCheckingInterval: checkEvery }, (req, res) => {
    try {
      handle(req, res);
    } catch (e) {
      // Whatever went wrong stays with this request.
      if (res.headersSent) res.destroy();
      else answer(res, 500, "internal error");
    }
  });
  server.maxConnections = maxConnections;
  // A malformed request is told so, one too slow that its time is up; then
  // the connection goes (ended alone, a socket the parser has let go of
  // would stay open).
  server.on("clientError", (e, socket) => {
    const status = e.code === "ERR_HTTP_REQUEST_TIMEOUT" ? "408 Request Timeout" : "400 Bad Request";
    if (socket.writable) socket.end(`HTTP/1.1 ${status}\r\nConnection: close\r\n\r\n`, () => socket.destroy());
    else socket.destroy();
  });
  return new Promise((done, fail) => {
    server.once("error", fail);
    server.listen(port, host, () => done(server));
  });
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const root = process.argv[2] || "build-web/site";
  const port = Number(process.env.PORT || 8000);
  const host = process.env.HOST || "127.0.0.1";
  try {
    statSync(join(root, "index.html"));
  } catch (e) {
    console.error(`bgz: no site in ${root}: build it with make web`);
    process.exit(1);
  }
  const server = await startServer({ root, port, host });
  console.log(`bgz: serving ${root} at http://${host}:${server.address().port}/ (Ctrl+C stops)`);
}
