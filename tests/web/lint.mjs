// The linter over the page's code and the site's tools (web/eslint.config.mjs);
// skips, saying why, where npm ci has not been run in web/.
import { spawnSync } from "node:child_process";
import { existsSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const web = resolve(dirname(fileURLToPath(import.meta.url)), "../../web");
const eslint = join(web, "node_modules/eslint/bin/eslint.js");
if (!existsSync(eslint)) {
  console.log("SKIP: no eslint: run npm ci in web/");
  process.exit(process.env.BGZ_WEB_REQUIRED === "1" ? 1 : 77);
}
const run = spawnSync(process.execPath, [eslint, "--max-warnings", "0", "src", "tools"], { cwd: web, stdio: "inherit" });
process.exit(run.status === null ? 1 : run.status);
