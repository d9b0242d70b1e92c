// A small static server for the site: `make serve`, and the browser tests.
// Usage: node web/serve.mjs DIR   (PORT and HOST from the environment;
// defaults http://127.0.0.1:8000).
import { createReadStream, statSync } from "node:fs";
import { createServer } from "node:http";
import { extname, join, normalize, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".wasm": "application/wasm",
  ".txt": "text/plain; charset=utf-8",
  ".map": "application/json",
};

// Serves the files under root. extra(req, res) may answer a request first
// (the tests' stand-in website); it returns true when it did.
export function startServer({ root, port = 0, host = "127.0.0.1", extra = null }) {
  const base = resolve(root);
  const server = createServer((req, res) => {
    if (extra && extra(req, res)) return;
    let path = decodeURIComponent(new URL(req.url, "http://x").pathname);
    if (path.endsWith("/")) path += "index.html";
    const file = normalize(join(base, path));
    let stat = null;
    try {
      stat = file.startsWith(base) ? statSync(file) : null;
    } catch (e) {
      stat = null;
    }
    if (!stat || !stat.isFile()) {
      res.writeHead(404, { "Content-Type": "text/plain" });
      res.end("not found\n");
      return;
    }
    res.writeHead(200, {
      "Content-Type": types[extname(file)] || "application/octet-stream",
      "Content-Length": stat.size,
      "Cache-Control": "no-cache",
    });
    createReadStream(file).pipe(res);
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
