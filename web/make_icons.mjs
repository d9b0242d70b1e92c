// Draws the PNG icons of the manifest from icon.svg, in headless Chromium:
//   node web/make_icons.mjs      (after npm ci in web/; writes web/icon-*.png)
// The PNGs are kept in the repository, so the build needs no browser.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const { chromium } = createRequire(join(here, "package.json"))("playwright-core");
const svg = readFileSync(join(here, "icon.svg"), "utf8");
const browser = await chromium.launch({ executablePath: process.env.BGZ_CHROMIUM || "/usr/bin/chromium" });
for (const size of [192, 512]) {
  const page = await browser.newPage({ viewport: { width: size, height: size } });
  await page.setContent(`<body style="margin:0">${svg.replace("<svg ", `<svg width="${size}" height="${size}" `)}</body>`);
  await page.screenshot({ path: join(here, `icon-${size}.png`), omitBackground: true });
  await page.close();
}
await browser.close();
