// The page around the game for every player (headless Chromium): a phone
// played with the on-screen keypad and real touch events, the fit of the
// terminal in any window from its first frame, the bundled font and the
// game's width rule, readable colours, the mouse, loading and leaving.
import assert from "node:assert/strict";
import { existsSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import {
  Player, TouchPlayer, enterLevel1, flight, openNotYetBox, riseAndFall, siteDir, layout, skipUnlessReady, startBrowser,
  startLevel8, startSite, walkLevel1,
} from "./browser.mjs";

skipUnlessReady();

// game.js comes in two parts when gated: the first part, then the rest once
// the test opens the gate (the first request only: the page asks twice).
let gate = null;
const gameWasm = join(siteDir, "game.wasm");  // what the loading display counts
const firstPart = 64 * 1024;
function serveGated(req, res) {
  if (!gate || new URL(req.url, "http://x").pathname !== "/game.wasm") return false;
  const { opened } = gate;
  gate = null;
  const body = readFileSync(gameWasm);
  res.writeHead(200, { "Content-Type": "application/wasm", "Content-Length": body.length, "Cache-Control": "no-cache" });
  res.write(body.subarray(0, firstPart));
  opened.then(() => res.end(body.subarray(firstPart)));
  return true;
}

let site;
before(async () => {
  site = await startSite({}, { serve: serveGated });
});
after(() => site.close());

const phones = [{ width: 390, height: 844 }, { width: 844, height: 390 }];

async function open(t, device = {}, setup = null) {
  const browser = await startBrowser(device);
  t.after(() => browser.close());
  if (setup) await setup(browser.page);
  await browser.page.goto(site.url);
  return browser;
}

async function openPhone(t, viewport) {
  const browser = await open(t, { viewport, hasTouch: true, isMobile: true, deviceScaleFactor: 3 });
  return { ...browser, player: await TouchPlayer.on(browser.page) };
}

// The largest font that fits: one pixel more in a cell's height would
// overflow the area (31 rows), or a step more of the font its width.
const largest = (w) => w.game.height - w.terminal.height < 31 || w.game.width - w.terminal.width < 16;
const inside = (b, view) => b.left >= 0 && b.top >= 0 && b.right <= view.width && b.bottom <= view.height;
const apart = (a, b) => a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;

// The relative luminance and contrast ratio of WCAG 2.
function luminance(hex) {
  const [r, g, b] = [1, 3, 5].map((i) => {
    const c = parseInt(hex.slice(i, i + 2), 16) / 255;
    return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}
const contrast = (a, b) => (Math.max(luminance(a), luminance(b)) + 0.05) / (Math.min(luminance(a), luminance(b)) + 0.05);

describe("the page on a phone", () => {
  for (const viewport of phones) {
    test(`${viewport.width}×${viewport.height}: the terminal and the keypad fit; a touch login, level 1 and a chord`,
      async (t) => {
        const { page, player, errors } = await openPhone(t, viewport);
        await player.waitFor("初始存档码:");
        const where = await layout(page);
        assert.ok(inside(where.terminal, where.view), JSON.stringify(where.terminal));
        assert.ok(inside(where.pad, where.view), JSON.stringify(where.pad));
        assert.ok(apart(where.terminal, where.pad), "the keypad covers the terminal");
        assert.equal(where.keys.length, 32);
        for (const k of where.keys) {
          assert.ok(k.width >= 44 && k.height >= 44, `key ${k.label}: ${k.width}×${k.height}`);
          assert.ok(inside(k, where.view), `key ${k.label} is off the screen`);
        }

        // The login's two lines typed into the text field.
        await player.login();
        assert.equal(await page.isHidden("#line-form"), true);
        assert.equal(await page.evaluate(() => document.activeElement.id), "game");  // no phone keyboard now

        await enterLevel1(player);  // the story skipped with the Ctrl+Z key held
        await walkLevel1(player);
        await player.press(player.anyKey);
        await player.waitFor("请选择想要游玩的章节:");
        // Ctrl and E on the keypad held together: the console.
        await player.idle();
        await player.down("ControlLeft");
        await player.down("KeyE");
        await player.waitFor("控制台(第1页)");
        await player.up("KeyE");
        await player.up("ControlLeft");
        assert.deepEqual(errors, []);
      });
  }

  test("level 8 flies on a held touch, with another finger on the keypad meanwhile", async (t) => {
    const { page, player } = await openPhone(t, phones[0]);
    await startLevel8(player);
    await riseAndFall(page, () => player.down("KeyW"), () => player.up("KeyW"));
    await flight(page, 1, ">=", 12);
    await player.down("KeyW");
    await flight(page, 2, "<", { at: 0 });
    // A second key touched and let go while W stays down: still rising.
    await player.down("KeyD");
    await player.up("KeyD");
    const still = await flight(page, 2, "<=", { at: 0, plus: -2 });
    await player.up("KeyW");
    const fell = await flight(page, 2, ">", { at: 0 });
    assert.ok(fell.length > 1, `${still} / ${fell}`);
  });
});

describe("the page on a desktop", () => {
  for (const viewport of [{ width: 1280, height: 720 }, { width: 800, height: 600 }, { width: 1920, height: 1080 }]) {
    test(`${viewport.width}×${viewport.height}: the whole terminal is in the window from its first frame`, async (t) => {
      const { page } = await open(t, { viewport }, (p) => p.addInitScript(() => {
        // Every frame's terminal from the first one it shows in.
        window.seen = [];
        const look = () => {
          const screen = document.querySelector("#terminal .xterm-screen");
          if (screen && screen.offsetWidth) {
            const r = screen.getBoundingClientRect();
            window.seen.push({ left: r.left, top: r.top, right: r.right, bottom: r.bottom });
          }
          requestAnimationFrame(look);
        };
        requestAnimationFrame(look);
      }));
      const player = new Player(page);
      await player.waitFor("初始存档码:");
      const where = await layout(page);
      const seen = await page.evaluate(() => window.seen);
      assert.ok(seen.length > 0);
      for (const frame of seen) assert.ok(inside(frame, where.view), JSON.stringify(frame));
      assert.ok(largest(where), JSON.stringify(where));
      assert.equal(where.pad, null);  // no keypad unless turned on
    });
  }

  test("the keypad turned on at a desktop, and the window resized: the terminal still fits", async (t) => {
    const { page } = await open(t, { viewport: { width: 1280, height: 720 } });
    const player = new Player(page);
    await player.waitFor("初始存档码:");
    await page.click("#pad-toggle");
    for (const size of [{ width: 1280, height: 720 }, { width: 700, height: 900 }, { width: 1000, height: 400 }]) {
      await page.setViewportSize(size);
      await page.waitForFunction(({ width, height }) => innerWidth === width && innerHeight === height, size,
        { polling: "raf" });
      await page.evaluate(() => new Promise(requestAnimationFrame));  // the frame after the resize
      const where = await layout(page);
      assert.ok(inside(where.terminal, where.view) && inside(where.pad, where.view), JSON.stringify(where));
      assert.ok(apart(where.terminal, where.pad));
      assert.ok(largest(where), JSON.stringify(where));
    }
  });
});

describe("the terminal's font and colours", () => {
  test("the bundled font draws every glyph at the game's width: no gaps, no overlaps", async (t) => {
    const { page } = await open(t);
    const player = new Player(page);
    await player.waitFor("新·蹦蹦怪盒子");  // the logo, in one piece
    // Every part of the font, as the page asks for them once the login is
    // drawn.
    await page.waitForFunction(() => [...document.fonts].every((f) => f.status === "loaded"));
    const font = await page.evaluate(() => ({
      check: document.fonts.check("16px bgz-mono"),
      loaded: [...document.fonts].filter((f) => f.family.replace(/"/g, "") === "bgz-mono").map((f) => f.status),
      family: getComputedStyle(document.querySelector(".xterm-rows")).fontFamily,
    }));
    assert.equal(font.check, true);
    assert.deepEqual(font.loaded, ["loaded", "loaded", "loaded"]);
    assert.match(font.family, /^"?bgz-mono"?,/);
    const size = [1, 2, 3].map((n) => statSync(join(siteDir, `fonts/bgz-mono-${n}.woff2`)).size).join(" + ");
    assert.ok(existsSync(join(siteDir, "fonts/OFL.txt")), "the font's licence is not in the site");

    // Each character the font was cut to: as wide as its columns.
    const chars = readFileSync(join(siteDir, "../font-chars.txt"), "utf8").trim();
    const off = await page.evaluate((text) => {
      const ctx = document.createElement("canvas").getContext("2d");
      ctx.font = "100px bgz-mono";
      const narrow = ctx.measureText("W").width;
      return [...text].filter((ch) => {
        const columns = ch.codePointAt(0) < 0x80 || ch === "\u20ac" ? 1 : 2;
        return Math.abs(ctx.measureText(ch).width - columns * narrow) > 0.01;
      });
    }, chars);
    assert.deepEqual(off, []);
    console.log(`terminal font: ${size} bytes of WOFF2, ${[...chars].length} characters`);

    // On the screen: the logo's glyphs two cells each, side by side, and
    // no glyph in the rows stretched or squeezed to its cells.
    const cells = await page.evaluate(() => window.bgz.cellsOf("新·蹦蹦怪盒子"));
    assert.deepEqual(cells.map(([, width]) => width), [2, 2, 2, 2, 2, 2, 2]);
    assert.deepEqual(cells.map(([x]) => x - cells[0][0]), [0, 2, 4, 6, 8, 10, 12]);
    const spaced = await page.evaluate(() => [...document.querySelectorAll(".xterm-rows span")]
      .filter((s) => Math.abs(parseFloat(s.style.letterSpacing || "0")) >= 0.5)
      .map((s) => `${s.textContent}: ${s.style.letterSpacing}`));
    assert.deepEqual(spaced, []);
  });

  test("a line of dashes is one line: the em dash's ink runs from edge to edge of its cells", async (t) => {
    const { page } = await open(t);
    const ink = await page.evaluate(async () => {
      await document.fonts.load("100px bgz-mono", "—");
      const context = document.createElement("canvas").getContext("2d");
      context.font = "100px bgz-mono";
      const m = context.measureText("—");
      return { left: -m.actualBoundingBoxLeft, right: m.actualBoundingBoxRight, width: m.width };
    });
    // "——嘟啾" signs the notices: no gap between its two dashes.
    assert.ok(ink.left <= 0.5 && ink.right >= ink.width - 0.5 && ink.width >= 99, JSON.stringify(ink));
  });

  test("every colour the game draws in is readable on black, bright ones brighter", async (t) => {
    const { page } = await open(t);
    const palette = await page.evaluate(() => window.bgz.palette());
    const report = [];
    for (let n = 1; n < 16; ++n) {
      const ratio = contrast(palette[n], "#000000");
      report.push(`${n} ${palette[n]} ${ratio.toFixed(2)}`);  // n: the ANSI colour number
      assert.ok(ratio >= 4.5, `colour ${n} (${palette[n]}): ${ratio.toFixed(2)}:1`);
    }
    // The page's own text on its own grounds: the notice box's caption.
    const caption = await page.evaluate(() => {
      const hex = (rgb) => "#" + rgb.match(/\d+/g).slice(0, 3).map((n) => Number(n).toString(16).padStart(2, "0")).join("");
      const style = getComputedStyle(document.querySelector("#notice .caption"));
      return [hex(style.color), hex(style.backgroundColor)];
    });
    const captionRatio = contrast(...caption);
    report.push(`caption ${caption.join(" on ")} ${captionRatio.toFixed(2)}`);
    assert.ok(captionRatio >= 4.5, `the notice's caption: ${captionRatio.toFixed(2)}:1`);
    for (let n = 0; n < 8; ++n)
      assert.ok(luminance(palette[n + 8]) > luminance(palette[n]), `colour ${n + 8} is not brighter than ${n}`);
    console.log(`contrast on black: ${report.join(", ")}`);
  });
});

describe("the mouse, loading and leaving", () => {
  test("the notice box closes on its button; a click anywhere gives the keys back; the saved code is typed",
    async (t) => {
      const { page } = await open(t);
      const player = new Player(page);
      await player.login();
      await player.press("Digit0");
      await player.waitFor("修改已生效:");
      const saved = await page.textContent("#code");
      await openNotYetBox(player);
      await page.click("#notice-ok");
      await page.waitForSelector("#notice", { state: "hidden" });
      // A click on the saved code: the keys still go to the game.
      await page.click("#code");
      await player.press("KeyD");
      await player.waitFor("控制台(第2页)");
      await page.click("#side section:not([hidden]) h2");
      await player.press("KeyA");
      await player.waitFor("控制台(第1页)");
      // T logs in again: the button beside the code types it.
      await player.press("KeyT");
      await player.waitFor("初始存档码:");
      await player.idle();
      await page.click("#type-code");
      await player.waitFor(saved);
      await page.keyboard.press("Enter");
      await player.waitFor("是否允许游戏访问您的网络?(0否/1是)");
    });

  test("while the game loads, the terminal's area says how much has come", async (t) => {
    let open_;
    gate = { opened: new Promise((done) => { open_ = done; }) };
    const browser = await startBrowser();
    t.after(() => browser.close());
    const { page } = browser;
    await page.goto(site.url);
    const total = Math.round(statSync(gameWasm).size / 1024);
    await page.waitForFunction((want) => document.getElementById("loading-bytes").textContent === want,
      `64 KB / ${total} KB`, { polling: "raf" });
    const where = await page.evaluate(() => {
      const l = document.getElementById("loading").getBoundingClientRect();
      const g = document.getElementById("game").getBoundingClientRect();
      return { visible: !document.getElementById("loading").hidden, within: l.left >= g.left && l.right <= g.right };
    });
    assert.deepEqual(where, { visible: true, within: true });
    open_();
    await new Player(page).waitFor("初始存档码:");
    assert.equal(await page.isHidden("#loading"), true);
  });

  test("leaving asks first only once the game is past its login", async (t) => {
    const { page } = await open(t);
    const player = new Player(page);
    const asked = [];
    page.on("dialog", (d) => {
      asked.push(d.type());
      d.accept();
    });
    await player.waitFor("初始存档码:");
    await player.idle();
    await page.keyboard.type("#00");  // touched, but not logged in
    await player.waitFor("#00");
    await page.reload();
    await player.login();
    assert.deepEqual(asked, []);
    await page.reload();
    assert.deepEqual(asked, ["beforeunload"]);
  });
});
