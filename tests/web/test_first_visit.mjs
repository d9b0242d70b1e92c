// A player's first visit on a slow link (headless Chromium with an empty
// profile, the network throttled by CDP): everything the login needs is
// asked for in the first round after the page, the login needs only the
// first part of the font, and a player who hurries from the login to a
// level or the shop while the rest of the font is still on its way never
// sees a glyph in another font: every frame's cells are checked as they
// are drawn.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { Player, enterLevel1, skipUnlessReady, startBrowser, startLevel8, startSite } from "./browser.mjs";

skipUnlessReady();

// Slow enough that the rest of the font takes seconds after the login.
const slow = { offline: false, latency: 150, downloadThroughput: 400e3 / 8, uploadThroughput: 400e3 / 8 };

// In the page from its first moment: every row the terminal draws is
// checked before it is painted. A glyph whose part of the font has not
// loaded would be drawn in another font; a glyph whose width is not its
// cells' would break the grid.
function watchCells() {
  window.cellFaults = [];
  window.framesChecked = { all: 0, fontIncomplete: 0 };
  const face = () => [...document.fonts].filter((f) => f.family.replace(/"/g, "") === "bgz-mono");
  const check = (records) => {
    const rows = new Set();
    for (const r of records) {
      const node = r.target.nodeType === Node.ELEMENT_NODE ? r.target : r.target.parentElement;
      const row = node && node.closest(".xterm-rows > div");
      if (row) rows.add(row);
    }
    if (!rows.size || !window.bgz || !window.bgz.cellWidth) return;
    if (!window.fontsAtLogin && [...rows].some((row) => row.textContent.includes("初始存档码:"))) {
      window.fontsAtLogin = face().map((f) => f.status);
    }
    ++window.framesChecked.all;
    if (face().some((f) => f.status !== "loaded")) ++window.framesChecked.fontIncomplete;
    const cell = window.bgz.cellWidth();
    for (const row of rows) {
      const text = row.textContent;
      if (!document.fonts.check("16px bgz-mono", text)) {
        window.cellFaults.push(`drawn before its font: ${text.trim()}`);
        continue;
      }
      const walker = document.createTreeWalker(row, NodeFilter.SHOW_TEXT);
      const range = document.createRange();
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        const chars = [...node.data];
        let at = 0;
        for (const ch of chars) {
          range.setStart(node, at);
          range.setEnd(node, at + ch.length);
          at += ch.length;
          const cp = ch.codePointAt(0);
          const columns = cp < 0x80 || cp === 0x20ac ? 1 : 2;
          const width = range.getBoundingClientRect().width;
          if (Math.abs(width - columns * cell) > 0.5) {
            window.cellFaults.push(`${ch} ${width.toFixed(2)} px wide, not ${columns} x ${cell.toFixed(2)}: ${text.trim()}`);
          }
        }
      }
    }
  };
  new MutationObserver(check).observe(document, { subtree: true, childList: true, characterData: true });
}

// Every text the loading display's byte counter shows, with its time.
function watchCounter() {
  window.counted = [];
  new MutationObserver(() => {
    const shown = document.getElementById("loading-bytes");
    const text = shown && shown.textContent;
    const last = window.counted[window.counted.length - 1];
    if (text && (!last || last.text !== text)) window.counted.push({ at: performance.now(), text });
  }).observe(document, { subtree: true, childList: true, characterData: true });
}

describe("a first visit on a slow link", () => {
  let site;
  before(async () => {
    site = await startSite();
  });
  after(() => site.close());

  // A phone with a new profile on the slow link; the page's requests with
  // their times on the network's clock (seconds).
  async function coldVisit(t) {
    const b = await startBrowser({ viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true });
    t.after(() => b.close());
    const { page } = b;
    await page.addInitScript(watchCells);
    await page.addInitScript(watchCounter);
    const cdp = await page.context().newCDPSession(page);
    await cdp.send("Network.enable");
    await cdp.send("Network.emulateNetworkConditions", slow);
    const requests = new Map();
    cdp.on("Network.requestWillBeSent", (e) => {
      if (!requests.has(e.requestId)) requests.set(e.requestId, { path: new URL(e.request.url).pathname, start: e.timestamp, end: null });
    });
    cdp.on("Network.loadingFinished", (e) => {
      const r = requests.get(e.requestId);
      if (r) r.end = e.timestamp;
    });
    await page.goto(site.url);
    return { ...b, requests: () => [...requests.values()], player: new Player(page) };
  }

  const loginShown = (player) => player.waitFor("初始存档码:", 60000);

  async function noFaults(page) {
    const { faults, frames } = await page.evaluate(() => ({ faults: window.cellFaults, frames: window.framesChecked }));
    assert.deepEqual(faults, []);
    return frames;
  }

  test("the login's files are asked for at once after the page, and the first part of the font alone", async (t) => {
    const { page, player, requests, errors } = await coldVisit(t);
    await loginShown(player);
    // What had come by the login: each of the page's scripts, styles,
    // fonts and wasm was asked for before the first of them had arrived,
    // none found only inside another.
    const all = requests().sort((a, b) => a.start - b.start);
    assert.equal(all[0].path, "/");
    const needed = all.filter((r) => r.end !== null && /\.(js|wasm|css|woff2)$/.test(r.path));
    const firstDone = Math.min(...needed.map((r) => r.end));
    assert.deepEqual(needed.filter((r) => r.start > firstDone).map((r) => r.path), [],
      "asked for only once another file had come");
    const paths = needed.map((r) => r.path);
    for (const f of ["/game.js", "/game.wasm", "/page.js", "/xterm.js", "/fonts/bgz-mono-1.woff2"]) {
      assert.ok(paths.includes(f), `${f} not among ${paths}`);
    }
    // The login drew with the first part of the font, not waiting for the
    // others, which come one after the other (the menus' may have been
    // asked for by a frame before the login's; the rest not yet).
    const atLogin = await page.evaluate(() => window.fontsAtLogin);
    assert.equal(atLogin.length, 3);
    assert.equal(atLogin[0], "loaded");
    assert.notEqual(atLogin[1], "loaded", `the font at the login: ${atLogin}`);
    assert.equal(atLogin[2], "unloaded", `the font at the login: ${atLogin}`);
    await page.waitForFunction(() => [...document.fonts].every((f) => f.status === "loaded"), null, { timeout: 60000 });
    await noFaults(page);
    assert.deepEqual(errors, []);
  });

  test("the loading display counts the game's bytes from early on, up to the whole", async (t) => {
    const { page, player } = await coldVisit(t);
    await loginShown(player);
    const { counted, library, login } = await page.evaluate(() => ({
      counted: window.counted,
      library: performance.getEntriesByType("resource").find((r) => r.name.endsWith("/xterm.js")).responseEnd,
      login: performance.now(),
    }));
    const counts = counted.filter((c) => / KB$/.test(c.text));
    console.log(`byte counter: first count at ${(counts[0].at / 1000).toFixed(2)} s, ${counts.length} counts, ` +
      `the terminal library in at ${(library / 1000).toFixed(2)} s, the login by ${(login / 1000).toFixed(2)} s`);
    // The page's own script counts while the terminal library is still
    // coming, each count of the whole (the wasm's size, however the
    // server sends it), up to all of it.
    assert.ok(counts[0].at < library, JSON.stringify(counted));
    const whole = counts.map((c) => c.text.split(" / ")[1]);
    assert.ok(whole.every((w) => w === whole[0] && w !== undefined), JSON.stringify(counted));
    assert.equal(counts[counts.length - 1].text, `${whole[0]} / ${whole[0]}`);
  });

  // The player hurries on from the login; the screens wait for their
  // glyphs. Each walk must have drawn frames while the font was still
  // coming, or it proves nothing.
  const walks = [
    ["level 1", async (player) => {
      await player.login();
      await enterLevel1(player);
    }],
    ["level 8", async (player) => {
      await startLevel8(player);
      await player.waitFor("累计里程:");
      await player.page.waitForFunction(() => [...document.fonts].every((f) => f.status === "loaded"), null,
        { timeout: 60000 });
      await player.waitFor("我");
    }],
    ["the shop", async (player) => {
      await player.login();
      await player.press("KeyS");
      await player.waitFor("嘟啾的良心商店-童叟无欺");
    }],
  ];
  for (const [name, walk] of walks) {
    test(`from the login straight to ${name}: every cell in the font, at the grid's width`, async (t) => {
      const { page, player, errors } = await coldVisit(t);
      await loginShown(player);
      await walk(player);
      const frames = await noFaults(page);
      assert.ok(frames.fontIncomplete > 0, `no frame was drawn while the font was coming: ${JSON.stringify(frames)}`);
      console.log(`${name}: ${frames.all} frames checked, ${frames.fontIncomplete} of them while the font was coming`);
      assert.deepEqual(errors, []);
    });
  }
});
