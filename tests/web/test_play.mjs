// The game in a real browser (headless Chromium): played as a player plays
// it, from the page's keyboard, with the page's storage, modal and tabs.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { join } from "node:path";
import { pathToFileURL } from "node:url";

import {
  Player, enterLevel1, flight, median, openNotYetBox, riseAndFall, siteDir, skipUnlessReady, startBrowser, startLevel8, startSite,
  timeToFrame, walkLevel1,
} from "./browser.mjs";

skipUnlessReady();

let site;
before(async () => {
  site = await startSite({
    "/bgz/data.txt": "3\nmore lines the game never reads\n",
    "/bgz/down.html": "download",
    "/stalled/bgz/data.txt": null,
    "/big/bgz/data.txt": "3\r\n" + "x".repeat(1 << 20),  // far past the download's 4 KB
  });
});
after(() => site.close());

// A browser for one test, on the page (with query), closed afterwards.
async function open(t, query = "", setup = null) {
  const browser = await startBrowser();
  t.after(() => browser.close());
  if (setup) await setup(browser.page);
  await browser.page.goto(site.url + query);
  return { ...browser, player: new Player(browser.page) };
}

// Keys typed on the page, timed from keydown to the first frame drawn after
// it, in the page's clock.
const timedKeys = (player, keys) => timeToFrame(player.page, "keydown", keys, (key) => player.press(key));

describe("the game in a browser", () => {
  test("a new game wins level 1, saves, and the code survives a reload", async (t) => {
    const { page, player, errors } = await open(t);
    const code = await player.login();
    assert.equal(code.length, 5);
    // The console's colours: yellow 14, light red 12, dark grey 8.
    const colourOf = (text) => page.evaluate((t) => window.bgz.colourOf(t), text);
    assert.equal(await colourOf("新"), "#ffff00");
    assert.equal(await colourOf("第一章节:矩阵探秘(冒险中)"), "#ff0000");
    assert.equal(await colourOf("请选择想要游玩的章节:"), "#808080");
    await enterLevel1(player);  // the story skipped with the Ctrl stand-in
    assert.equal(await colourOf("墙"), "#00ff00");  // light green 10
    assert.equal(await colourOf("我"), "#c0c0c0");  // plain white 7
    const latencies = await walkLevel1(player, timedKeys);
    console.log(`keydown to frame drawn: median ${median(latencies).toFixed(1)} ms, ` +
      `max ${Math.max(...latencies).toFixed(1)} ms over ${latencies.length} moves (goal: within 16 ms)`);

    // The first pass saved the new code; key 0 saves it again.
    await player.idle();
    const passed = await page.textContent("#code");
    assert.match(passed, /^[!-~]{5}$/);
    assert.notEqual(passed, code);
    await player.press("KeyX");
    await player.waitFor("请选择想要游玩的章节:");
    await player.press("Digit0");
    await player.waitFor("修改已生效:" + passed);
    assert.equal(await page.textContent("#code"), passed);

    // Reloading asks first, then the page shows the code again and a new
    // login with it finds level 1 passed.
    let asked = null;
    page.once("dialog", (d) => {
      asked = d.type();
      d.accept();
    });
    await page.reload();
    assert.equal(asked, "beforeunload");
    await player.waitFor("初始存档码:");
    assert.equal(await page.textContent("#code"), passed);
    assert.equal(await page.isHidden("#storage-note"), true);
    await player.login(passed);
    await player.press("Digit1");
    await player.waitFor("第二关:千万别手欠!(冒险中)");
    assert.deepEqual(errors, []);
  });

  test("level 8 rises while W is held and falls once it is let go", async (t) => {
    const { page, player } = await open(t);
    await startLevel8(player);
    const flightFrom = await page.evaluate(() => window.bgz.frames().length);
    await riseAndFall(page, () => player.down("KeyW"), () => player.up("KeyW"));

    // A page that loses the focus lets go of every key: W still down falls.
    await player.down("KeyW");
    const again = await flight(page, 2, "<", { at: 0 });
    await page.evaluate(() => window.dispatchEvent(new Event("blur")));
    const unfocused = await flight(page, 3, ">", { at: 1 });
    await player.up("KeyW");
    assert.ok(unfocused[unfocused.length - 1] > unfocused[1], `still rising without the focus: ${again} / ${unfocused}`);

    const written = (await page.evaluate(() => window.bgz.frames())).slice(flightFrom).map((f) => f.written);
    const periods = written.slice(1).map((w, i) => w - written[i]);
    const m = median(periods);
    console.log(`level 8 frame period: median ${m.toFixed(2)} ms over ${periods.length} frames ` +
      `(${((m / 50 - 1) * 100).toFixed(2)}% from 50 ms; goal within 1%)`);
  });

  for (const ctrl of ["Shift", "Control"]) {
    test(`${ctrl}+Z skips a story and leaves a level`, async (t) => {
      const { page, player } = await open(t);
      await player.login();
      await enterLevel1(player, ctrl);
      await player.press(`${ctrl}+KeyZ`);
      await player.waitFor("请选择想要游玩的章节:");
    });
  }

  test("the bundled notices show, and the notice box is a modal on the page", async (t) => {
    const { page, player } = await open(t);
    await player.login();
    await player.press("Shift+KeyZ");
    await player.waitFor("这是一款专门坑人的迷宫小游戏");  // GBK on disk, read by the page
    await player.press("KeyX");
    await player.waitFor("请选择想要游玩的章节:");
    await openNotYetBox(player);
    assert.equal(await page.textContent("#notice-text"), "该功能暂未实现,敬请期待!");
    assert.equal(await page.textContent("#notice-caption"), "敬请期待");
    await page.keyboard.press("Enter");
    await page.waitForSelector("#notice", { state: "hidden" });
    await player.press("KeyB");
    await player.waitFor("请选择想要游玩的章节:");
    // The 4 let go while the box was open is up: in the chapter menu
    // another key does not start level 1 (key 4).
    await player.press("Digit1");
    await player.waitFor("第一关:初探矩阵(冒险中)");
    await player.press("KeyX");
    await player.idle(2000);
    assert.ok(!(await player.text()).includes("普通模式"), await player.text());
  });

  test("the update check asks ?site=, and G opens its download page in a new tab", async (t) => {
    const { context, page, player } = await open(t, `?site=${encodeURIComponent(site.url + "site")}`);
    await player.login(null, "1");
    await player.waitFor("最新版本:v1.1.1(请前往官网更新)");
    const tab = context.waitForEvent("page");
    await player.press("KeyG");
    assert.equal((await tab).url(), site.url + "site/bgz/down.html");
  });

  test("a long update file is read to its first 4 KB, and its first line announces", async (t) => {
    const { player } = await open(t, `?site=${encodeURIComponent(site.url + "site/big")}`);
    await player.login(null, "1");
    await player.waitFor("最新版本:v1.1.1(请前往官网更新)");
  });

  for (const [why, where] of [["refused", "http://127.0.0.1:9"], ["missing", "nowhere"], ["never sent", "site/stalled"]]) {
    test(`an update file that is ${why} announces nothing`, async (t) => {
      const target = where.startsWith("http") ? where : site.url + where;
      const { player } = await open(t, `?site=${encodeURIComponent(target)}&fetch-timeout=1`);
      await player.login(null, "1");
      assert.ok(!(await player.text()).includes("最新版本"));
    });
  }

  test("opened from a file the page plays as well", async (t) => {
    const browser = await startBrowser();
    t.after(() => browser.close());
    await browser.page.goto(pathToFileURL(join(siteDir, "index.html")).href);
    const player = new Player(browser.page);
    await player.login();
    await player.press("Digit1");
    await player.waitFor("第一关:初探矩阵(冒险中)");
  });

  test("without storage the game saves in memory and the page says so", async (t) => {
    const { page, player } = await open(t, "", (p) => p.addInitScript(() => {
      Object.defineProperty(window, "localStorage", { get() { throw new DOMException("denied", "SecurityError"); } });
    }));
    await player.login();
    assert.equal(await page.isVisible("#storage-note"), true);
    await player.press("Digit0");
    await player.waitFor("修改已生效:");
    const saved = (await player.text()).split("修改已生效:")[1].slice(0, 5);
    assert.equal(await page.textContent("#code"), saved);
  });

  test("typing is edited and echoed; a malformed code ends the game and the page offers a new one", async (t) => {
    const { page, player, errors } = await open(t);
    await player.waitFor("初始存档码:");
    await player.idle();
    await page.keyboard.type("#h0xy");
    await player.waitFor("#h0xy");
    await page.keyboard.press("Backspace");
    await page.keyboard.press("Backspace");
    await page.keyboard.type("00");
    await page.keyboard.press("Enter");
    await player.waitFor("读入存档码错误,代码:0x01");
    await page.waitForSelector("#ended:not([hidden])");
    assert.equal(await page.textContent("#ended-text"), "游戏已结束(状态 1)。");
    assert.deepEqual(errors, []);
    await page.click("#restart");
    await player.waitFor("初始存档码:");
    await page.waitForSelector("#ended", { state: "hidden" });
  });
});
