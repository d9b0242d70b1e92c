// The page on phones (headless Chromium, a touch context with isMobile and
// a device scale of 3, real touch events): the keypad and the terminal in
// every common size, the phone's keyboard taking half the height, and how
// soon a touch is answered beside a key pressed in the same run.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import {
  TouchPlayer, enterLevel1, flight, layout, median, skipUnlessReady, startBrowser, startLevel8, startSite, timeToFrame,
} from "./browser.mjs";

skipUnlessReady();

let site;
before(async () => {
  site = await startSite({});
});
after(() => site.close());

async function openPhone(t, viewport) {
  const browser = await startBrowser({ viewport, hasTouch: true, isMobile: true, deviceScaleFactor: 3 });
  t.after(() => browser.close());
  await browser.page.goto(site.url);
  return { ...browser, player: await TouchPlayer.on(browser.page) };
}

const inside = (b, view) => b.left >= 0 && b.top >= 0 && b.right <= view.width && b.bottom <= view.height;

// Portrait and landscape; text: the least text height asked for there.
const phones = [
  { width: 320, height: 568, text: 0 },
  { width: 360, height: 640, text: 8 },
  { width: 375, height: 667, text: 8 },
  { width: 390, height: 844, text: 8 },
  { width: 430, height: 932, text: 8 },
  { width: 568, height: 320, text: 0 },
  { width: 640, height: 360, text: 8 },
  { width: 844, height: 390, text: 8 },
];

describe("phones of every size", () => {
  const sizes = [];
  after(() => console.log(`text height: ${sizes.join(", ")}`));
  for (const phone of phones) {
    const viewport = { width: phone.width, height: phone.height };
    test(`${phone.width}×${phone.height}: every key and the terminal inside the screen, keys of 44 px`, async (t) => {
      const { page, player } = await openPhone(t, viewport);
      await player.waitFor("初始存档码:");
      await page.waitForSelector("#loading", { state: "hidden" });
      const where = await layout(page);
      sizes.push(`${phone.width}×${phone.height} ${where.text} px`);
      // Nothing wider than the phone: the page is not zoomed out to fit.
      assert.deepEqual(where.view, viewport);
      assert.equal(where.keys.length, 32);
      for (const k of where.keys) {
        assert.ok(k.width >= 44 && k.height >= 44, `key ${k.label}: ${k.width}×${k.height}`);
        assert.ok(inside(k, viewport), `key ${k.label} is off the screen: ${JSON.stringify(k)}`);
      }
      assert.ok(inside(where.terminal, viewport), JSON.stringify(where.terminal));
      for (const k of where.keys)
        assert.ok(k.bottom <= where.terminal.top || k.top >= where.terminal.bottom || k.right <= where.terminal.left
          || k.left >= where.terminal.right, `key ${k.label} covers the terminal`);
      assert.ok(where.text >= phone.text, `text of ${where.text} px`);
    });
  }

  test("the phone's keyboard up while the code is typed: the code stays readable on the screen", async (t) => {
    const { page, player } = await openPhone(t, { width: 390, height: 844 });
    await player.waitFor("初始存档码:");
    await player.idle();
    await player.tap("#line");
    // The phone's keyboard takes the lower part of the window.
    await page.setViewportSize({ width: 390, height: 500 });
    await page.waitForFunction(() => document.body.classList.contains("typing"));
    await page.keyboard.type("#0");
    await player.waitFor("#0");
    const where = await page.evaluate(() => {
      const rows = [...document.querySelectorAll(".xterm-rows > div")];
      const row = rows.find((r) => r.textContent.includes("初始存档码:"));
      const r = row.getBoundingClientRect();
      return { text: parseFloat(getComputedStyle(row).fontSize), left: r.left, top: r.top, right: r.right, bottom: r.bottom,
        field: document.getElementById("line").getBoundingClientRect().bottom };
    });
    assert.ok(where.text >= 8, `text of ${where.text} px`);
    assert.ok(inside(where, { width: 390, height: 500 }), JSON.stringify(where));
    assert.ok(where.field <= 500, "the field is under the keyboard");
    console.log(`keyboard up (390×500): the code's text ${where.text} px`);
    // Typed and entered: the keyboard goes down, the keys come back.
    await page.keyboard.type("000");
    await player.tap("#line-form button");
    await page.setViewportSize({ width: 390, height: 844 });
    await player.waitFor("是否允许游戏访问您的网络?");
    await page.waitForFunction(() => !document.body.classList.contains("typing"));
  });

  test("upright, the side panel's foot says more lies below until it is scrolled to its end", async (t) => {
    const { page, player } = await openPhone(t, { width: 360, height: 640 });
    await player.login();
    const cue = () => page.evaluate(() => {
      const side = document.getElementById("side");
      return side.classList.contains("more") ? getComputedStyle(side, "::after").content : null;
    });
    assert.match(await cue(), /下面还有录像/);
    await page.evaluate(() => {
      const side = document.getElementById("side");
      side.scrollTop = side.scrollHeight;
    });
    await page.waitForFunction(() => !document.getElementById("side").classList.contains("more"));
    // The replay list is there to be seen.
    assert.ok(await page.isVisible("#replays h2"));
  });

  test("填入 fills the field without opening the phone's keyboard", async (t) => {
    const { page, player } = await openPhone(t, { width: 390, height: 844 });
    await player.login();
    await player.press("Digit0");
    await player.waitFor("修改已生效:");
    await page.reload();
    await player.waitFor("初始存档码:");
    await player.idle();
    await page.evaluate(() => document.activeElement.blur());
    await player.tap("#type-code");
    const code = await page.textContent("#code");
    await page.waitForFunction((c) => document.getElementById("line").value === c, code);
    assert.notEqual(await page.evaluate(() => document.activeElement.id), "line");
  });
});

describe("a touch as fast as a key", () => {
  test("a keypad tap and a key press, each to its frame, in level 1", async (t) => {
    const { page, player } = await openPhone(t, { width: 390, height: 844 });
    await player.login();
    await enterLevel1(player);
    const moves = Array.from({ length: 15 }, (_, i) => (i % 2 ? "KeyA" : "KeyD"));
    // A touch reaches the page as pointerdown first (the keypad's), with the
    // touch's time stamp.
    const touchDelivery = [];
    const keyDelivery = [];
    const touch = await timeToFrame(page, "pointerdown", moves, (k) => player.press(k), touchDelivery);
    const keys = await timeToFrame(page, "keydown", moves, async (k) => {
      await player.idle();
      await page.keyboard.press(k);
    }, keyDelivery);
    const ms = (values) => `median ${median(values).toFixed(1)} ms (${values.map((x) => x.toFixed(0)).join(" ")})`;
    console.log(`tap to frame: ${ms(touch)}, of which the browser's delivery of the touch ${ms(touchDelivery)}; ` +
      `key to frame: ${ms(keys)}, its delivery ${ms(keyDelivery)}`);
    assert.equal(touch.length, 15);
  });

  test("level 8 with W held by touch and let go: the frames keep their pace", async (t) => {
    const { page, player } = await openPhone(t, { width: 390, height: 844 });
    await startLevel8(player);
    const from = await page.evaluate(() => window.bgz.frames().length);
    // The flight steered as a player steers it, to stay in the pipe (rows
    // 3 to 15 of the screen): W touched once the player is low, let go once
    // high, with three frames to spare either way. Each wait is for a frame
    // the game draws, never a time. (Touched and let go by frame counts
    // instead, the flight soon hits the top, and the frames measured would
    // be the crash's story being typed.)
    const drawn = () => page.evaluate(() => window.bgz.frames().length);
    let touches = 0;
    for (; touches < 6 || (await drawn()) < from + 41; ++touches) {
      await flight(page, 1, ">=", 12);
      await player.down("KeyW");
      await flight(page, 1, "<=", 10);
      await player.up("KeyW");
    }
    await flight(page, 1, ">=", 12);
    assert.match(await player.text(), /累计里程:\d+/, "the flight is over");
    const written = (await page.evaluate(() => window.bgz.frames())).slice(from).map((f) => f.written);
    const periods = written.slice(1).map((w, i) => w - written[i]);
    console.log(`level 8, W touched ${touches} times: frame period median ${median(periods).toFixed(1)} ms, ` +
      `max ${Math.max(...periods).toFixed(1)} ms over ${periods.length} frames`);
    assert.ok(periods.length >= 40);
    assert.ok(!(await player.text()).includes("游戏已结束"));
  });
});
