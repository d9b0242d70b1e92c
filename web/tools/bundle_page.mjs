// The page's script: its modules (web/src, from main.js) and xterm.js in
// one classic script, so that a page opened from disk runs it too and the
// whole of it comes in one request.
//   node web/tools/bundle_page.mjs OUT_FILE
import { createRequire } from "node:module";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const web = join(dirname(fileURLToPath(import.meta.url)), "..");
const [out] = process.argv.slice(2);
if (!out) {
  console.error("usage: node bundle_page.mjs OUT_FILE");
  process.exit(2);
}
const esbuild = createRequire(join(web, "package.json"))("esbuild");
esbuild.buildSync({
  entryPoints: [join(web, "src/main.js")],
  absWorkingDir: web,
  bundle: true,
  format: "iife",
  minify: true,
  target: "es2020",
  legalComments: "eof",
  outfile: out,
  logLevel: "warning",
});
