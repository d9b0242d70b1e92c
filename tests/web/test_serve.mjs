// The site's server (web/tools/serve.mjs) on a site folder of its own with a
// private folder beside it: only the site's files come out, whatever the
// path says, compressed copies go to browsers that take them, and no
// request ends the server.
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, rmSync, symlinkSync, writeFileSync } from "node:fs";
import { request } from "node:http";
import { connect } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";
import { brotliCompressSync, brotliDecompressSync, gunzipSync, gzipSync } from "node:zlib";

const here = dirname(fileURLToPath(import.meta.url));
const { startServer } = await import(resolve(here, "../../web/tools/serve.mjs"));

const script = "console.log('the site');\n".repeat(20);
let folder, server, port;
before(async () => {
  folder = mkdtempSync(join(tmpdir(), "bgz-serve-"));
  const site = join(folder, "site");
  mkdirSync(join(site, "sub"), { recursive: true });
  mkdirSync(join(folder, "site-private"));
  writeFileSync(join(folder, "site-private", "secret.txt"), "secret\n");
  writeFileSync(join(folder, "secret.txt"), "secret\n");
  writeFileSync(join(site, "index.html"), "<!doctype html>\n");
  writeFileSync(join(site, "sub", "page.txt"), "sub\n");
  writeFileSync(join(site, "game.js"), script);
  writeFileSync(join(site, "game.js.gz"), gzipSync(script));
  writeFileSync(join(site, "game.js.br"), brotliCompressSync(script));
  writeFileSync(join(site, "plain.css"), "body {}\n");
  symlinkSync(join(folder, "site-private", "secret.txt"), join(site, "link.txt"));
  server = await startServer({ root: site });
  port = server.address().port;
});
after(() => {
  server.closeAllConnections();
  server.close();
  rmSync(folder, { recursive: true, force: true });
});

// A request with its path sent byte for byte (fetch would tidy it first).
function get(path, headers = {}, method = "GET") {
  return new Promise((done, fail) => {
    const req = request({ host: "127.0.0.1", port, path, method, headers }, (res) => {
      const chunks = [];
      res.on("data", (c) => chunks.push(c));
      res.on("end", () => done({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    });
    req.on("error", fail);
    req.end();
  });
}

describe("the site's server", () => {
  test("serves the site's files, the folder's index for a folder", async () => {
    for (const [path, body] of [["/", "<!doctype html>\n"], ["/index.html", "<!doctype html>\n"],
      ["/sub/page.txt", "sub\n"], ["/sub/./page.txt", "sub\n"], ["/%73ub/page.txt", "sub\n"]]) {
      const r = await get(path);
      assert.equal(r.status, 200, path);
      assert.equal(r.body.toString(), body, path);
    }
  });

  test("nothing outside the site folder, however the path is written", async () => {
    for (const path of ["/..%2fsite-private%2fsecret.txt", "/..%2Fsecret.txt", "/%2e%2e/secret.txt",
      "/../site-private/secret.txt", "/sub/..%2f..%2fsecret.txt", "/..%5csite-private%5csecret.txt",
      "/sub%5c..%5c..%5csecret.txt", "/index.html%00.txt", "/link.txt", "//etc/passwd", "/nothing.txt",
      "/sub", "/../site-private/"]) {
      const r = await get(path);
      assert.equal(r.status, 404, path);
      assert.ok(!r.body.toString().includes("secret"), path);
    }
  });

  test("a malformed escape is a bad request, and the server lives on", async () => {
    for (const path of ["/%E0%A4%A", "/%", "/%zz", "/a%E0", "/%C0%AF"]) {
      assert.equal((await get(path)).status, 400, path);
    }
    assert.equal((await get("/")).status, 200);
  });

  test("other methods are refused, HEAD has no body", async () => {
    assert.equal((await get("/", {}, "POST")).status, 405);
    const head = await get("/game.js", {}, "HEAD");
    assert.equal(head.status, 200);
    assert.equal(head.body.length, 0);
    assert.equal(Number(head.headers["content-length"]), script.length);
  });

  test("the compressed copy the browser accepts, the plain file otherwise", async () => {
    const cases = [
      ["gzip, deflate, br", "br"], ["gzip", "gzip"], ["br;q=0, gzip", "gzip"], ["identity", undefined],
      [undefined, undefined],
    ];
    for (const [accept, coding] of cases) {
      const r = await get("/game.js", accept ? { "Accept-Encoding": accept } : {});
      assert.equal(r.status, 200);
      assert.equal(r.headers["content-encoding"], coding, accept);
      assert.equal(r.headers.vary, "Accept-Encoding");
      assert.equal(r.headers["content-type"], "text/javascript; charset=utf-8");
      const body = coding === "br" ? brotliDecompressSync(r.body) : coding === "gzip" ? gunzipSync(r.body) : r.body;
      assert.equal(body.toString(), script, accept);
    }
    // A file the build left plain is sent plain.
    assert.equal((await get("/plain.css", { "Accept-Encoding": "br, gzip" })).headers["content-encoding"], undefined);
  });

  test("a file the browser has is not sent again; the page may not be framed elsewhere", async () => {
    const first = await get("/game.js", { "Accept-Encoding": "br" });
    const again = await get("/game.js", { "Accept-Encoding": "br", "If-None-Match": first.headers.etag });
    assert.equal(again.status, 304);
    assert.equal(again.body.length, 0);
    // Another coding is another file.
    assert.equal((await get("/game.js", { "Accept-Encoding": "gzip", "If-None-Match": first.headers.etag })).status, 200);
    assert.equal(first.headers["content-security-policy"], "frame-ancestors 'self'");
    assert.equal(first.headers["x-frame-options"], "SAMEORIGIN");
  });

  // Clients that connect and never finish their request (some send half a
  // header, some nothing) hold at most the server's cap of connections,
  // and each is cut off once its header is late: a player who comes after
  // them is served.
  test("many half-open connections take no more than the cap, and are cut off in time", async (t) => {
    const capped = await startServer({ root: join(folder, "site"), maxConnections: 20, headersTimeout: 500, checkEvery: 100 });
    t.after(() => {
      capped.closeAllConnections();
      capped.close();
    });
    const port = capped.address().port;
    const count = () => new Promise((done) => capped.getConnections((e, n) => done(n)));
    const clients = [];
    let opened = 0;
    for (let i = 0; i < 300; ++i) {
      const s = connect(port, "127.0.0.1");
      s.on("error", () => {});
      s.resume();
      const closed = new Promise((done) => s.on("close", done));
      s.on("connect", () => {
        ++opened;
        if (i % 2) s.write("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n");
      });
      clients.push(closed);
    }
    let most = 0;
    const watch = setInterval(async () => { most = Math.max(most, await count()); }, 20);
    t.after(() => clearInterval(watch));
    // Every one of them is let go of by the server: refused at the cap, or
    // cut off when its header is late (a bound against a hang).
    let bound;
    await Promise.race([Promise.all(clients),
      new Promise((done, fail) => { bound = setTimeout(() => fail(new Error("half-open connections kept")), 20000); })]);
    clearTimeout(bound);
    clearInterval(watch);
    most = Math.max(most, await count());
    assert.equal(opened, 300);
    assert.ok(most <= 20, `${most} connections at once`);
    assert.equal(await count(), 0);
    // And the next player is served.
    const page = await new Promise((done, fail) => {
      const req = request({ host: "127.0.0.1", port, path: "/" }, (res) => {
        res.resume();
        res.on("end", () => done(res.statusCode));
      });
      req.on("error", fail);
      req.end();
    });
    assert.equal(page, 200);
  });
});
