// The browser tests' fixture: the built site on a local server, a headless
// Chromium driven by playwright-core, and the moves a player makes on the
// page. Every wait is for something the page shows, never a fixed time.
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const source = resolve(here, "../..");
export const siteDir = process.env.BGZ_WEB_SITE || join(source, "build-web/site");

function onPath(name) {
  try {
    return execFileSync("sh", ["-c", 'command -v "$1"', "sh", name], { encoding: "utf8" }).trim() || null;
  } catch (e) {
    return null;
  }
}

// Why these tests cannot run here, or null when they can.
export function missing() {
  const chromium = process.env.BGZ_CHROMIUM || onPath("chromium");
  if (!chromium) return "no chromium on PATH (or BGZ_CHROMIUM)";
  if (!existsSync(join(source, "web/node_modules/playwright-core"))) return "no playwright-core: run npm ci in web/";
  if (!existsSync(join(siteDir, "index.html")) || !existsSync(join(siteDir, "game.js")))
    return `no site in ${siteDir}: build it with make web (needs emcc)`;
  return null;
}

// Exits with ctest's skip status when the tests cannot run, or fails where
// they must run (BGZ_WEB_REQUIRED=1, as in CI).
export function skipUnlessReady() {
  const why = missing();
  if (!why) return;
  if (process.env.BGZ_WEB_REQUIRED === "1") {
    console.log(`FAIL: browser tests cannot run: ${why}`);
    process.exit(1);
  }
  console.log(`SKIP: browser tests: ${why}`);
  process.exit(77);
}

const require = createRequire(join(source, "web/package.json"));

// The site, and a stand-in for the game's website under /site/.
export async function startSite(website = {}) {
  const { startServer } = await import(join(source, "web/serve.mjs"));
  const server = await startServer({
    root: siteDir,
    extra(req, res) {
      const path = new URL(req.url, "http://x").pathname;
      if (!path.startsWith("/site/")) return false;
      const body = website[path.slice("/site".length)];
      if (body === null) return true;  // a website that never answers
      if (body === undefined) {
        res.writeHead(404);
        res.end();
      } else {
        res.writeHead(200, { "Content-Type": "text/plain" });
        res.end(body);
      }
      return true;
    },
  });
  const url = `http://127.0.0.1:${server.address().port}/`;
  return { url, close: () => new Promise((done) => server.close(done)) };
}

// A new browser with an empty profile (options for its context: a phone's
// touch screen and size); close() removes it.
export async function startBrowser(options = {}) {
  const { chromium } = require("playwright-core");
  const profile = mkdtempSync(join(tmpdir(), "bgz-chromium-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.BGZ_CHROMIUM || onPath("chromium"),
    headless: true,
    viewport: { width: 1200, height: 800 },
    ...options,
    args: ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
      "--disable-component-update", "--disable-sync"],
  });
  const errors = [];
  const page = context.pages()[0] || (await context.newPage());
  page.on("pageerror", (e) => errors.push(e.message));
  return {
    context,
    page,
    errors,
    async close() {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

export class Player {
  constructor(page) {
    this.page = page;
  }

  screen() {
    return this.page.evaluate(() => window.bgz.screen());
  }

  async text() {
    return (await this.screen()).join("\n");
  }

  // Waits until the terminal shows this text.
  async waitFor(text, timeout = 10000) {
    try {
      await this.page.waitForFunction((t) => window.bgz && window.bgz.screen().join("\n").includes(t), text,
        { timeout, polling: "raf" });
    } catch (e) {
      throw new Error(`the screen never showed ${JSON.stringify(text)}; it shows:\n${await this.text()}`);
    }
  }

  // Waits until the game waits for a key or a line again.
  async idle(timeout = 10000) {
    await this.page.waitForFunction(() => window.bgz.waiting(), null, { timeout, polling: "raf" });
  }

  // Waits for the game to wait for a key, then presses and releases one
  // (a KeyboardEvent.code name, or "Shift+KeyZ"). A key pressed while the
  // game sleeps is lost, as on a console.
  async press(key) {
    await this.idle();
    await this.page.keyboard.press(key);
  }

  // Skips a story being typed: Ctrl (or its stand-in) and Z held, as a
  // player holds them, until the screen shows what comes next.
  async skipStory(next, ctrl = "Shift") {
    await this.page.keyboard.down(ctrl);
    await this.page.keyboard.down("KeyZ");
    await this.waitFor(next);
    await this.page.keyboard.up("KeyZ");
    await this.page.keyboard.up(ctrl);
  }

  async keys(codes) {
    for (const code of codes) await this.press(code);
  }

  async line(text) {
    await this.idle();
    await this.page.keyboard.type(text);
    await this.page.keyboard.press("Enter");
  }

  // Logs in with a code (the new game's when none is given); returns it.
  async login(code = null, network = "0") {
    await this.waitFor("初始存档码:");
    if (code === null) code = (await this.text()).split("初始存档码:")[1].split(/\s/)[0];
    await this.line(code);
    await this.waitFor("是否允许游戏访问您的网络?(0否/1是)");
    await this.line(network);
    await this.waitFor("请选择想要游玩的章节:");
    await this.idle();
    return code;
  }

  // The row and column of a glyph, or null.
  async find(glyph) {
    const rows = await this.screen();
    for (let r = 0; r < rows.length; ++r) {
      const c = rows[r].indexOf(glyph);
      if (c >= 0) return [r, c];
    }
    return null;
  }
}

// Keys by their KeyboardEvent.code names.
export const codes = (letters) => [...letters].map((ch) => (/[0-9]/.test(ch) ? "Digit" : "Key") + ch.toUpperCase());

export function median(values) {
  const v = [...values].sort((a, b) => a - b);
  if (v.length === 0) return NaN;
  const m = v.length >> 1;
  return v.length % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}
