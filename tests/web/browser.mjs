// The browser tests' fixture: the built site on a local server, a headless
// Chromium driven by playwright-core, and the moves a player makes on the
// page. Every wait is for something the page shows, never a fixed time.
import assert from "node:assert/strict";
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

// Answers a request from a table of paths: a body, null for a request
// that is never answered, undefined for 404.
function standIn(table, path, res) {
  const body = table[path];
  if (body === null) return;
  if (body === undefined) {
    res.writeHead(404);
    res.end();
  } else {
    // A website that lets pages from other origins read it.
    res.writeHead(200, { "Content-Type": "text/plain", "Access-Control-Allow-Origin": "*" });
    res.end(body);
  }
}

// The site (from root), a stand-in for the game's website under /site/,
// and files beside the page (beside: "/bgz/data.txt" and the like).
// serve(req, res) may answer any request first (true when it did).
// requests lists every path asked for; close() ends every connection.
export async function startSite(website = {}, { root = siteDir, beside = {}, host = "127.0.0.1", port = 0, serve = null } = {}) {
  const { startServer } = await import(join(source, "web/tools/serve.mjs"));
  const requests = [];
  const server = await startServer({
    root,
    host,
    port,
    extra(req, res) {
      if (serve && serve(req, res)) return true;
      const path = new URL(req.url, "http://x").pathname;
      requests.push(path);
      if (path in beside) {
        standIn(beside, path, res);
        return true;
      }
      if (!path.startsWith("/site/")) return false;
      standIn(website, path.slice("/site".length), res);
      return true;
    },
  });
  const url = `http://${host}:${server.address().port}/`;
  return {
    url,
    requests,
    close: () => new Promise((done) => {
      server.closeAllConnections();
      server.close(done);
    }),
  };
}

// A new browser with an empty profile; close() removes it. device: the
// context's viewport and touch options (a phone: { viewport, hasTouch: true,
// isMobile: true }) and its locale (the browser's language, zh-CN unless
// given). testHooks: false for the page as a player gets it.
export async function startBrowser(device = {}, { testHooks = true } = {}) {
  const { chromium } = require("playwright-core");
  const profile = mkdtempSync(join(tmpdir(), "bgz-chromium-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.BGZ_CHROMIUM || onPath("chromium"),
    headless: true,
    viewport: { width: 1200, height: 800 },
    // The game's own language, unless a test asks for another.
    locale: "zh-CN",
    ...device,
    args: ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
      "--disable-component-update", "--disable-sync"],
  });
  // The page's test hooks (window.bgz), on every page of the context.
  if (testHooks) await context.addInitScript(() => { window.bgzTestHooks = true; });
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

// What the login shows, in each of the game's languages.
export const loginTexts = {
  zh: { newCode: "初始存档码:", network: "是否允许游戏访问您的网络?(0否/1是)", menu: "请选择想要游玩的章节:" },
  en: { newCode: "New game code: ", network: "May the game use your network? (0 no / 1 yes)", menu: "Choose a chapter to play:" },
};

export class Player {
  constructor(page) {
    this.page = page;
    this.anyKey = "KeyX";  // for "any key": one the game uses nowhere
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

  // A key held down and let go (KeyboardEvent.code names), whenever the
  // game is: the real-time level reads keys while it sleeps.
  async down(key) {
    await this.page.keyboard.down(key);
  }

  async up(key) {
    await this.page.keyboard.up(key);
  }

  // Skips a story being typed: Ctrl (or its stand-in) and Z held, as a
  // player holds them, until the screen shows what comes next.
  async skipStory(next, ctrl = "Shift") {
    await this.down(ctrl);
    await this.down("KeyZ");
    await this.waitFor(next);
    await this.up("KeyZ");
    await this.up(ctrl);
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
  // texts: the login's words in the game's language.
  async login(code = null, network = "0", texts = loginTexts.zh) {
    await this.waitFor(texts.newCode);
    if (code === null) code = (await this.text()).split(texts.newCode)[1].split(/\s/)[0];
    await this.line(code);
    await this.waitFor(texts.network);
    await this.line(network);
    await this.waitFor(texts.menu);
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

// A player on a phone: the on-screen keypad touched with real touch events
// (several fingers at once), lines typed into the page's text field with
// the phone's keyboard.
export class TouchPlayer extends Player {
  constructor(page, cdp) {
    super(page);
    this.cdp = cdp;
    this.fingers = new Map();  // what is touched -> touch point
    this.nextFinger = 1;
    this.anyKey = "Space";
  }

  static async on(page) {
    return new TouchPlayer(page, await page.context().newCDPSession(page));
  }

  // The middle of a keypad key (its codes, "ControlLeft KeyZ" for Ctrl+Z)
  // or of an element (a selector).
  async spot(target) {
    const selector = /^[A-Z][A-Za-z0-9]*( [A-Z][A-Za-z0-9]*)*$/.test(target)
      ? `#keys button[data-codes="${target}"]` : target;
    const box = await this.page.locator(selector).boundingBox();
    if (!box) throw new Error(`nothing to touch at ${selector}`);
    return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  }

  async touches(type) {
    await this.cdp.send("Input.dispatchTouchEvent", { type, touchPoints: [...this.fingers.values()] });
  }

  async down(target) {
    this.fingers.set(target, { ...(await this.spot(target)), id: this.nextFinger++ });
    await this.touches("touchStart");
  }

  // Lifts the finger on target; the others stay.
  async up(target) {
    this.fingers.delete(target);
    await this.touches(this.fingers.size ? "touchMove" : "touchEnd");
  }

  async tap(target) {
    await this.down(target);
    await this.up(target);
  }

  async press(key) {
    await this.idle();
    await this.tap(key);
  }

  async skipStory(next) {
    await this.down("ControlLeft KeyZ");
    await this.waitFor(next);
    await this.up("ControlLeft KeyZ");
  }

  async line(text) {
    await this.idle();
    await this.page.waitForSelector("#line-form:not([hidden])");
    await this.tap("#line");
    await this.page.keyboard.type(text);  // the phone's keyboard types into the focused field
    await this.tap("#line-form button");
  }
}

// Level 1 on normal from the main menu, its story skipped (with ctrl and Z
// held), up to the first move.
export async function enterLevel1(player, ctrl = "Shift") {
  await player.press("Digit1");
  await player.waitFor("第一关:初探矩阵(冒险中)");
  await player.press("Digit4");
  await player.waitFor("你重重摔落在地上");  // the story types itself
  await player.skipStory("按任意键继续游戏", ctrl);
  assert.ok(!(await player.text()).includes("惊天的秘密"), "the story was not skipped");
  await player.press(player.anyKey);
  await player.waitFor("尝试着使用W,A,S,D控制角色进入大门吧!");
}

// Level 1's walk from the start cell to the door, then (thrown back to
// (7, 5)) straight back to it, for its coins. onTheWay makes the first
// part's moves; what it returns is returned.
export async function walkLevel1(player, onTheWay = (p, keys) => p.keys(keys)) {
  const walked = await onTheWay(player, codes("SSSDDDDDSDDSSAAASAAAA"));
  await player.waitFor("你没有钥匙打不开门");
  await player.keys(codes("SAAAA"));
  await player.waitFor("你生气极了");
  await player.waitFor("恭喜获得:[金币]x10", 30000);
  return walked;
}

// The console's not-yet box (key 4 on its first page), from the main menu.
export async function openNotYetBox(player) {
  await player.press("Shift+KeyE");
  await player.waitFor("控制台(第1页)");
  await player.press("Digit4");
  await player.page.waitForSelector("#notice:not([hidden])");
}

// Level 8 from a new game, up to the flight's first frame.
export async function startLevel8(player) {
  await player.login("#0000");
  await player.press("Digit2");
  await player.waitFor("开始冒险吧!");
  await player.press("Digit4");
  await player.waitFor("你来到了一个管道中");
  await player.skipStory("累计里程:0");
  await player.press(player.anyKey);  // any key starts the flight
}

// The rows the player flies through in level 8, each change once, until
// done(rows) holds (a function's source, run in the page).
// The rows the player flies through, each change once, until there are at
// least length of them and the last compares (op: "<", "<=", ">", ">=")
// with to: a row, or { at: i, plus: n } for the i-th row of these plus n.
// (The page's policy allows no code from strings, so the condition is data.)
export async function flight(page, length, op, to) {
  await page.evaluate(() => { window.flight = []; });
  const handle = await page.waitForFunction(({ length, op, to }) => {
    const rows = window.bgz.screen();
    const r = rows.findIndex((row) => row.includes("我"));
    const flown = window.flight;
    if (r >= 0 && flown[flown.length - 1] !== r) flown.push(r);
    if (flown.length < length) return null;
    const last = flown[flown.length - 1];
    const ref = typeof to === "number" ? to : flown[to.at] + (to.plus || 0);
    const done = { ">=": last >= ref, "<=": last <= ref, "<": last < ref, ">": last > ref }[op];
    return done ? flown : null;
  }, { length, op, to }, { polling: "raf", timeout: 5000 });
  return handle.jsonValue();
}

// Held W rises two rows a frame and letting go falls, never to rise again:
// the rows falling, rising (once hold() holds W) and falling after letGo().
export async function riseAndFall(page, hold, letGo) {
  const falling = await flight(page, 1, ">=", 12);
  const low = falling[falling.length - 1];
  await hold();
  const rising = await flight(page, 1, "<=", low - 4);
  await letGo();
  const top = rising[rising.length - 1];
  const after = await flight(page, 1, ">=", top + 4);
  assert.ok(top <= low - 4, `W held but no rise: ${falling} / ${rising}`);
  // Held: two rows a frame up. Let go: down, and never up again.
  assert.ok(rising.slice(1).some((r, i) => rising[i] - r === 2), `not two rows a frame: ${rising}`);
  assert.deepEqual(after.slice(1), [...after.slice(1)].sort((a, b) => a - b), `rose after release: ${after}`);
  return { falling, rising, after };
}

// Where the terminal, the game's area, the keypad and its keys are, in CSS
// pixels, with the window's size and the terminal's text size.
export function layout(page) {
  return page.evaluate(() => {
    const box = (e) => {
      const r = e.getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
    };
    const pad = document.getElementById("pad");
    return {
      view: { width: innerWidth, height: innerHeight },
      terminal: box(document.querySelector("#terminal .xterm-screen")),
      text: parseFloat(getComputedStyle(document.querySelector(".xterm-rows")).fontSize),
      game: box(document.getElementById("game")),
      pad: pad.hidden ? null : box(pad),
      keys: pad.hidden ? [] : [...document.querySelectorAll("#keys button")].map((k) => ({ label: k.textContent, ...box(k) })),
    };
  });
}

// Each key pressed by press(key), timed in the page's clock from the time
// stamp of its first event of this type (keydown, pointerdown) to the first
// frame drawn after it. delivery, when given, gets each event's wait from
// its time stamp to its dispatch on the page: the browser's share, before
// the page hears of the key.
export async function timeToFrame(page, type, keys, press, delivery = null) {
  const latencies = [];
  for (const key of keys) {
    const stamp = page.evaluate((type) => new Promise((done) => {
      window.addEventListener(type, (e) => done({ at: e.timeStamp, heard: performance.now() }),
        { capture: true, once: true });
    }), type);
    await press(key);
    const { at, heard } = await stamp;
    const frame = await page.waitForFunction((t) => {
      const f = window.bgz.frames().find((x) => x.written >= t && x.rendered !== null);
      return f && f.rendered - t;
    }, at, { polling: "raf" });
    latencies.push(await frame.jsonValue());
    if (delivery) delivery.push(heard - at);
  }
  return latencies;
}

// Keys by their KeyboardEvent.code names.
export const codes = (letters) => [...letters].map((ch) => (/[0-9]/.test(ch) ? "Digit" : "Key") + ch.toUpperCase());

export function median(values) {
  const v = [...values].sort((a, b) => a - b);
  if (v.length === 0) return NaN;
  const m = v.length >> 1;
  return v.length % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}
