// Draws the PNG icons of the manifest from icon.svg, in headless Chromium:
//   node web/tools/make_icons.mjs   (after npm ci in web/; writes web/src/icon-*.png)
// The PNGs are kept in the repository, so the build needs no browser.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const web = join(dirname(fileURLToPath(import.meta.url)), "..");
const page = join(web, "src");
const { chromium } = createRequire(join(web, "package.json"))("playwright-core");
const svg = readFileSync(join(page, "icon.svg"), "utf8");
const browser = await chromium.launch({ executablePath: process.env.BGZ_CHROMIUM || "/usr/bin/chromium" });
for (const size of [192, 512]) {
  const tab = await browser.newPage({ viewport: { width: size, height: size } });
  await tab.setContent(`<body style="margin:0">${svg.replace("<svg ", `<svg width="${size}" height="${size}" `)}</body>`);
  await tab.screenshot({ path: join(page, `icon-${size}.png`), omitBackground: true });
  await tab.close();
}
await browser.close();
