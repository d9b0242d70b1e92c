// The last step of the site's build, once every file is in the site folder:
//   node web/tools/build_site.mjs SITE_DIR SOURCE_DIR WEBSITE_FILE [release|test]
// - index.html from SOURCE_DIR/index.html, with the website fixed at build
//   time (WEBSITE_FILE holds it; empty: the folder the page is in) in its
//   meta tag and in the connections its policy allows (a test build's
//   also the loopback addresses, for ?site=), and its style
//   sheets written into it (one request fewer each before the login), and
//   the wasm's size for the loading display;
// - game-wasm.js, the game's wasm for a page opened from disk, where the
//   browser fetches nothing;
// - sw.js from SOURCE_DIR/sw.js, with the files it keeps, each with the
//   hash of its bytes (it keeps none that does not match), and a hash of
//   them all, so that every build has a cache of its own;
// - a brotli and a gzip copy of every text and wasm file the network
//   serves (FILE.br, FILE.gz), for the server to send to browsers that
//   accept them: whatever files the site holds.
import { createHash } from "node:crypto";
import { existsSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from "node:fs";
import { extname, join, relative, sep } from "node:path";
import { brotliCompressSync, constants, gzipSync } from "node:zlib";

const [siteDir, sourceDir, websiteFile, build = "release"] = process.argv.slice(2);
if (!siteDir || !sourceDir || !websiteFile || !["release", "test"].includes(build)) {
  console.error("usage: node build_site.mjs SITE_DIR SOURCE_DIR WEBSITE_FILE [release|test]");
  process.exit(2);
}

function fail(message) {
  console.error(`build_site: ${message}`);
  process.exit(1);
}

// Writes a file only when its bytes change, so that its time stays.
function put(path, bytes) {
  const data = Buffer.from(bytes);
  if (existsSync(path) && readFileSync(path).equals(data)) return;
  writeFileSync(path, data);
}

function replaceOnce(text, from, to, where) {
  const at = text.indexOf(from);
  if (at < 0 || text.indexOf(from, at + 1) >= 0) fail(`${where} must hold ${JSON.stringify(from)} once`);
  return text.slice(0, at) + to + text.slice(at + from.length);
}

// ---- The website: an http(s) address made of plain characters (as the
// game's own check), or none.
const website = readFileSync(websiteFile, "utf8").trim().replace(/\/+$/, "");
let websiteOrigin = null;
if (website) {
  if (!/^https?:\/\/[A-Za-z0-9._~:/-]+$/.test(website)) fail(`SITE must be a plain http:// or https:// URL: ${website}`);
  websiteOrigin = new URL(website).origin;
}

let page = readFileSync(join(sourceDir, "index.html"), "utf8");
page = replaceOnce(page, '<meta name="bgz-site" content="">', `<meta name="bgz-site" content="${website}">`,
  "index.html");
// A test build lets ?site= name a server on the player's own machine; any
// other build would let a link aim the update check at one.
const connections = ["'self'", websiteOrigin, build === "test" && "http://127.0.0.1:* http://localhost:*"];
page = replaceOnce(page, "connect-src 'self'", "connect-src " + connections.filter(Boolean).join(" "), "index.html");

// ---- The game's size, for the loading display: the server may send the
// wasm compressed, and then its length says nothing of the bytes counted.
const wasmBytes = statSync(join(siteDir, "game.wasm")).size;
page = replaceOnce(page, 'id="loading-bytes" class="note" data-total=""',
  `id="loading-bytes" class="note" data-total="${wasmBytes}"`, "index.html");

// ---- The style sheets, in the page: their url()s made relative to it.
const inlined = new Set();
page = page.replace(/<link rel="stylesheet" href="([^"]+)">/g, (link, href) => {
  const path = join(siteDir, href);
  if (!existsSync(path)) fail(`index.html names ${href}, which the site does not hold`);
  inlined.add(href);
  const folder = href.includes("/") ? href.slice(0, href.lastIndexOf("/") + 1) : "";
  const css = readFileSync(path, "utf8").replace(/url\("(?![a-z]+:|\/)([^"]+)"\)/g, (u, url) => `url("${folder}${url}")`);
  if (css.includes("</")) fail(`${href} cannot go inside a <style>`);
  return `<style>\n${css.trimEnd()}\n</style>`;
});
put(join(siteDir, "index.html"), page);

// ---- The wasm for a page from disk.
const wasm = readFileSync(join(siteDir, "game.wasm"));
put(join(siteDir, "game-wasm.js"),
  `// The game's wasm, for a page opened from disk (built; see build_site.mjs).\n` +
  `window.bgzWasm = "${wasm.toString("base64")}";\n`);

// ---- Every file of the site, less the derived ones.
const compressed = new Set([".br", ".gz"]);
function walk(dir) {
  return readdirSync(dir, { withFileTypes: true }).flatMap((e) => {
    const path = join(dir, e.name);
    return e.isDirectory() ? walk(path) : [relative(siteDir, path).split(sep).join("/")];
  });
}
const all = walk(siteDir).sort();
const originals = all.filter((f) => !compressed.has(extname(f)));

// ---- The service worker keeps what a page over the network loads, each
// file with its hash as a fetch's integrity (a file of another build is
// refused). The website's pages beside it (bgz/: the update file, the
// download page) always come from the network.
const kept = originals.filter((f) => f !== "sw.js" && f !== "game-wasm.js" && !inlined.has(f) && !f.startsWith("bgz/"));
const hash = createHash("sha256");
const files = {};
for (const f of kept) {
  const bytes = readFileSync(join(siteDir, f));
  hash.update(f + "\0").update(bytes).update("\0");
  files[f] = "sha384-" + createHash("sha384").update(bytes).digest("base64");
}
let worker = readFileSync(join(sourceDir, "sw.js"), "utf8");
worker = replaceOnce(worker, '"BGZ_BUILD"', JSON.stringify(hash.digest("hex").slice(0, 16)), "sw.js");
worker = replaceOnce(worker, "BGZ_FILES", JSON.stringify(files, null, 1), "sw.js");
put(join(siteDir, "sw.js"), worker);

// ---- Compressed copies of the text and wasm files the network serves
// (fonts and pictures are compressed already); stale copies go.
const text = new Set([".html", ".js", ".mjs", ".css", ".wasm", ".svg", ".json", ".webmanifest", ".txt", ".map"]);
const wanted = new Set();
for (const f of originals.filter((f) => f !== "game-wasm.js")) {
  if (!text.has(extname(f))) continue;
  const path = join(siteDir, f);
  const data = readFileSync(path);
  const copies = [
    [".br", () => brotliCompressSync(data, { params: {
      [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: data.length } })],
    [".gz", () => gzipSync(data, { level: 9 })],
  ];
  for (const [suffix, make] of copies) {
    // A copy newer than its file is up to date.
    if (existsSync(path + suffix) && statSync(path + suffix).mtimeMs >= statSync(path).mtimeMs) {
      wanted.add(f + suffix);
      continue;
    }
    const copy = make();
    if (copy.length < data.length) {
      writeFileSync(path + suffix, copy);
      wanted.add(f + suffix);
    }
  }
}
for (const f of all) if (compressed.has(extname(f)) && !wanted.has(f)) rmSync(join(siteDir, f));
