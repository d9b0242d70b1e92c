// The page in the browser's language (headless Chromium): an English
// browser gets the page and the game in English; the switch in the side
// panel changes both and is remembered; the keypad's labels follow.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { Player, TouchPlayer, loginTexts, skipUnlessReady, startBrowser, startSite } from "./browser.mjs";

skipUnlessReady();

let site;
before(async () => {
  site = await startSite();
});
after(() => site.close());

async function open(t, device) {
  const browser = await startBrowser(device);
  t.after(() => browser.close());
  await browser.page.goto(site.url);
  return browser;
}

// The page's own words that show its language: side panel, keypad, title.
function pageWords(page) {
  return page.evaluate(() => ({
    lang: document.documentElement.lang,
    title: document.title,
    headings: [...document.querySelectorAll("#side h2")].filter((h) => !h.closest("[hidden]")).map((h) => h.textContent),
    enter: document.querySelector('#keys button[data-codes="Enter"]').textContent,
    space: document.querySelector('#keys button[data-codes="Space"]').textContent,
    code: document.getElementById("code").textContent,
    restart: document.getElementById("restart").textContent,
    placeholder: document.getElementById("line").placeholder,
    switched: document.getElementById("lang-switch").value,
  }));
}

const english = {
  lang: "en", title: "New·Boing-Boing Monster Box", headings: ["Last save code", "Recordings", "Keys"], enter: "Enter",
  space: "Space", code: "(nothing saved yet)", restart: "New game", placeholder: "Tap here to type, Enter when done",
  switched: "en",
};
const chinese = {
  lang: "zh-CN", title: "新·蹦蹦怪盒子", headings: ["最近的存档码", "录像", "按键"], enter: "回车", space: "空格",
  code: "(还没有存档)", restart: "重新开始", placeholder: "点这里输入,回车确定", switched: "zh",
};

const noCjk = (text) => !/[\u2e80-\u9fff]/.test(text);

describe("the page's language", () => {
  test("an English browser: page and game in English; the switch changes both and is remembered", async (t) => {
    const { page, errors } = await open(t, { locale: "en-US" });
    const player = new Player(page);
    assert.deepEqual(await pageWords(page), english);

    const code = await player.login(null, "0", loginTexts.en);
    const menu = await player.text();
    assert.ok(menu.includes("Press S for Dujiu's Honest Shop!"), menu);
    assert.ok(noCjk(menu), menu);

    // To Chinese: the page at once, the game from its next frame.
    await page.selectOption("#lang-switch", "zh");
    assert.deepEqual(await pageWords(page), chinese);
    await player.press(player.anyKey);
    await player.waitFor(loginTexts.zh.menu);
    assert.ok((await player.text()).includes("按字母S进入嘟啾的良心商店!"));

    // Remembered: a reload is Chinese though the browser is English.
    await page.reload();
    assert.deepEqual(await pageWords(page), chinese);
    assert.equal(await player.login(code, "0", loginTexts.zh), code);

    // And back to English, remembered as well.
    await page.selectOption("#lang-switch", "en");
    await page.reload();
    assert.deepEqual(await pageWords(page), english);
    await player.login(code, "0", loginTexts.en);
    assert.deepEqual(errors, []);
  });

  test("a Chinese browser: the page and the game in Chinese", async (t) => {
    const { page } = await open(t, { locale: "zh-CN" });
    assert.deepEqual(await pageWords(page), chinese);
    await new Player(page).login(null, "0", loginTexts.zh);
  });

  test("a phone in English: the keypad's labels in English", async (t) => {
    const { page } = await open(t, { locale: "en-GB", viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
    const player = await TouchPlayer.on(page);
    await player.waitFor(loginTexts.en.newCode);
    const labels = await page.evaluate(() => [...document.querySelectorAll("#keys button")].map((b) => b.textContent));
    assert.ok(labels.includes("Enter") && labels.includes("Space"), labels.join(" "));
    assert.ok(labels.every(noCjk), labels.join(" "));
    assert.equal(await page.locator("#pad").isVisible(), true);
    assert.equal(await page.locator("#line-form button").textContent(), "OK");
    // The side panel's foot, where more of it lies below, says so in English.
    await page.waitForFunction(() => document.getElementById("side").classList.contains("more"));
    const foot = await page.evaluate(() => getComputedStyle(document.getElementById("side"), "::after").content);
    assert.ok(foot.includes("Recordings and keys below") && noCjk(foot), foot);
  });
});
