// Emscripten's script for the game (game.js) made smaller in place: esbuild
// shortens its local names and drops its spaces. Property names stay as
// they are: the page and the wasm reach the game's parts by them.
//   node web/tools/minify_game.mjs GAME_JS
import { readFileSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const web = join(dirname(fileURLToPath(import.meta.url)), "..");
const [file] = process.argv.slice(2);
if (!file) {
  console.error("usage: node minify_game.mjs GAME_JS");
  process.exit(2);
}
const esbuild = createRequire(join(web, "package.json"))("esbuild");
const { code } = esbuild.transformSync(readFileSync(file, "utf8"), { minify: true, target: "es2020", logLevel: "warning" });
writeFileSync(file, code);
