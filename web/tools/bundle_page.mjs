// The page's scripts, classic ones so that a page opened from disk runs
// them too: page.js, its modules (web/src, from main.js) in one; and
// xterm.js, the terminal library, which defines the one name bgzXterm
// (the page loads it beside the game, as it loads game.js).
//   node web/tools/bundle_page.mjs OUT_DIR
import { createRequire } from "node:module";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const web = join(dirname(fileURLToPath(import.meta.url)), "..");
const [out] = process.argv.slice(2);
if (!out) {
  console.error("usage: node bundle_page.mjs OUT_DIR");
  process.exit(2);
}
const esbuild = createRequire(join(web, "package.json"))("esbuild");
const classic = {
  absWorkingDir: web,
  bundle: true,
  format: "iife",
  minify: true,
  target: "es2020",
  legalComments: "eof",
  logLevel: "warning",
};
esbuild.buildSync({ ...classic, entryPoints: [join(web, "src/main.js")], outfile: join(out, "page.js") });
esbuild.buildSync({
  ...classic,
  stdin: { contents: 'export { Terminal } from "@xterm/xterm";', resolveDir: web, sourcefile: "xterm.js" },
  globalName: "bgzXterm",
  outfile: join(out, "xterm.js"),
});
