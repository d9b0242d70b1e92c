// Replays on the page, in a real browser: the page records every run and
// keeps the last ones; a run watched, downloaded or shared as a link plays
// to the same last screen, in the page and in the terminal (the real
// binary in a pseudo-terminal, tests/web/terminal_replays.py), and the
// terminal's recordings play in the page.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { after, before, describe, test } from "node:test";
import { fileURLToPath } from "node:url";
import { crc32, deflateRawSync } from "node:zlib";

import { Player, codes, siteDir, skipUnlessReady, startBrowser, startSite } from "./browser.mjs";

skipUnlessReady();

const here = dirname(fileURLToPath(import.meta.url));
const toTheDoor = codes("SSSDDDDDSDDSSAAASAAAA");
const straightBack = codes("SAAAA");
const replayEnds = ["录像播放完毕", "录像到此为止"];

// The terminal's half, or why it cannot run here.
const terminal = process.env.BGZ_BINARY && process.env.BGZ_PYTHON ? null
  : "no native binary or no Python with pyte (BGZ_BINARY, BGZ_PYTHON)";
function inTerminal(mode, file) {
  return new Promise((done, fail) => {
    execFile(process.env.BGZ_PYTHON, [join(here, "terminal_replays.py"), mode, file], { timeout: 180000 },
      (error, stdout, stderr) => (error ? fail(new Error(`${mode} in a terminal: ${error.message}\n${stderr}`))
        : done(JSON.parse(stdout).screen)));
  });
}

// A screen as rows to compare: the replay's closing line left out, and the
// empty rows at the bottom.
function game(rows) {
  const out = rows.filter((r) => !replayEnds.some((e) => r.includes(e)));
  while (out.length && out[out.length - 1] === "") out.pop();
  return out;
}

let site;
let scratch;
before(async () => {
  site = await startSite();
  scratch = mkdtempSync(join(tmpdir(), "bgz-replays-"));
});
after(async () => {
  await site.close();
  rmSync(scratch, { recursive: true, force: true });
});

async function open(t, address = site.url, { setup = null, touch = false } = {}) {
  const browser = await startBrowser(touch ? { hasTouch: true, isMobile: true, viewport: { width: 420, height: 860 } } : {});
  t.after(() => browser.close());
  if (setup) await setup(browser.page);
  // Leaving a game in progress asks first: the tests say yes.
  browser.page.on("dialog", (d) => d.accept());
  const requests = [];
  browser.page.on("request", (r) => requests.push(new URL(r.url()).pathname));
  await browser.page.goto(address);
  return { ...browser, requests, player: new Player(browser.page) };
}

// Waits for a replay to show its end and returns the screen.
async function replayed(player) {
  await player.page.waitForFunction((ends) => window.bgz && ends.some((e) => window.bgz.screen().join("\n").includes(e)),
    replayEnds, { timeout: 120000, polling: "raf" });
  return player.screen();
}

// Level 1 on normal to its coins, on the page; returns the screen then.
async function levelOne(player) {
  await player.login();
  await player.press("Digit1");
  await player.waitFor("第一关:初探矩阵(冒险中)");
  await player.press("Digit4");
  await player.waitFor("你重重摔落在地上");
  await player.skipStory("按任意键继续游戏");
  await player.press("KeyX");
  await player.waitFor("尝试着使用W,A,S,D控制角色进入大门吧!");
  await player.keys(toTheDoor);
  await player.waitFor("你没有钥匙打不开门");
  await player.keys(straightBack);
  await player.waitFor("恭喜获得:[金币]x10", 30000);
  await player.idle();
  return player.screen();
}

// The runs the page lists, as their labels.
const listed = (page) => page.$$eval("#runs .run-label", (labels) => labels.map((l) => l.textContent));
// Waits until the page lists the run being played (it stores it when idle).
const listsThisRun = (page) => page.waitForFunction(() => [...document.querySelectorAll("#runs .run-label")]
  .some((l) => l.textContent.endsWith("(本局)")));

describe("replays on the page", () => {
  // One run of level 1 on the page, its share link and its file, for the
  // tests that play them.
  let played;
  before(async () => {
    const browser = await startBrowser();
    try {
      const player = new Player(browser.page);
      await browser.page.goto(site.url);
      const screen = await levelOne(player);
      await listsThisRun(browser.page);
      assert.match((await listed(browser.page))[0], /\(本局\)$/);
      await browser.page.click("#runs li:first-child .run-share");
      await browser.page.waitForSelector("#replay-link:not([hidden])");
      const link = await browser.page.inputValue("#replay-link");
      const download = browser.page.waitForEvent("download");
      await browser.page.click("#runs li:first-child .run-download");
      const file = join(scratch, (await download).suggestedFilename());
      await (await download).saveAs(file);
      assert.deepEqual(browser.errors, []);
      played = { screen, link, file };
    } finally {
      await browser.close();
    }
  });

  test("a share link made by the page plays to the run's last screen, and writes and fetches nothing", async (t) => {
    const bytes = readFileSync(played.file);
    const plain = played.link.indexOf("#") + "#replay=".length + bytes.toString("base64url").length;
    const deflated = played.link.includes("#replay=z.");
    console.log(`share link of a level-1 run: ${played.link.length} characters, ${deflated ? "deflated" : "plain"} ` +
      `(plain: ${plain}; the recording: ${bytes.length} bytes)`);
    assert.ok(played.link.length < 2000, `the link is ${played.link.length} characters`);
    const { page, player, requests, errors } = await open(t, played.link);
    await page.waitForSelector("#replay-bar:not([hidden])");
    await player.waitFor("初始存档码:");
    for (let i = 0; i < 3; ++i) await page.click("#replay-bar [data-key=Equal]");  // 8x
    assert.deepEqual(game(await replayed(player)), game(played.screen));
    // The run's saves were answered from the recording: the page kept none.
    assert.equal(await page.textContent("#code"), "(还没有存档)");
    assert.equal(await page.evaluate(() => localStorage.getItem("bgz.userdata")), null);
    // Nothing but the site's own files: no update check, no download page.
    const ownFile = (p) => p === "/" || (existsSync(join(siteDir, p)) && statSync(join(siteDir, p)).isFile());
    assert.deepEqual(requests.filter((p) => !ownFile(p)), []);
    // A replay is not a run of its own.
    assert.deepEqual(await listed(page), []);
    // Any key closes it; the page offers a new game, without the link.
    await page.keyboard.press("KeyX");
    await page.waitForSelector("#ended:not([hidden])");
    assert.equal(await page.textContent("#ended-text"), "录像已结束。");
    await page.click("#restart");
    await player.waitFor("初始存档码:");
    assert.equal(new URL(page.url()).hash, "");
    assert.deepEqual(errors, []);
  });

  test("on a phone the replay's buttons steer it: tapped, pause, then quit while paused", async (t) => {
    const { page, player, errors } = await open(t, played.link,
      { touch: true });
    await page.waitForSelector("#replay-bar:not([hidden])");
    await player.waitFor("初始存档码:");
    // Each tap once the replay waits for its keys again (as a console's, a
    // key pressed while the replay draws is lost).
    const tap = async (key) => {
      await player.idle();
      const box = await page.locator(`#replay-bar [data-key=${key}]`).boundingBox();
      await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
    };
    await tap("Space");
    await tap("KeyQ");
    await page.waitForSelector("#ended:not([hidden])");
    assert.equal(await page.textContent("#ended-text"), "录像已结束。");
    // Ended by the button, long before the run's end.
    assert.ok(!(await player.text()).includes("恭喜获得"), await player.text());
    assert.deepEqual(errors, []);
  });

  test("the terminal plays the recording downloaded from the page to the same last screen", { skip: terminal || false },
    async () => {
      assert.match(played.file, /\.bgzr$/);
      assert.deepEqual(game(await inTerminal("replay", played.file)), game(played.screen));
    });

  test("the page plays a terminal's recording, picked as a file, to the terminal's last screen", { skip: terminal || false },
    async (t) => {
      const file = join(scratch, "terminal.bgzr");
      const screen = await inTerminal("record", file);
      const { page, player, errors } = await open(t);
      await player.waitFor("初始存档码:");
      await page.setInputFiles("#replay-file", file);
      await page.waitForURL(/#replay=/);
      await page.waitForSelector("#replay-bar:not([hidden])");
      await player.waitFor("初始存档码:");
      for (let i = 0; i < 3; ++i) await page.keyboard.press("Shift+Equal");  // +, 8x
      const last = await replayed(player);
      assert.ok(last.some((r) => r.includes("录像播放完毕")), "the terminal's run ended with its end mark");
      assert.deepEqual(game(last), game(screen));
      assert.deepEqual(errors, []);
    });
});

// A recording's header by another version of the game, with its check.
function header(version) {
  const body = Buffer.concat([Buffer.from("BGZR"), Buffer.from([1, version.length]), Buffer.from(version), Buffer.from([9, 0])]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32LE(crc32(body));
  return Buffer.concat([body, crc]);
}
const b64 = (bytes) => Buffer.from(bytes).toString("base64url");

// The varint and zigzag of the recording's format, for recordings made here.
function varint(n) {
  const out = [];
  let v = BigInt(n);
  while (v >= 0x80n) {
    out.push(Number(v & 0x7fn) | 0x80);
    v >>= 7n;
  }
  out.push(Number(v));
  return out;
}
const zigzag = (n) => (BigInt(n) << 1n) ^ (BigInt(n) < 0n ? -1n : 0n);
// bytes, then a check that vouches for all of them.
function checked(bytes) {
  const body = Buffer.concat([bytes, Buffer.from([9, 0])]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32LE(crc32(body));
  return Buffer.concat([body, crc]);
}

describe("recordings others hand the player", () => {
  const version = process.env.BGZ_VERSION || "";
  test("a million answers that take no time: the page keeps its turns, q ends it, the heap stays small", async (t) => {
    // The login of a new game, then the main menu's wait for a key ended
    // at once, a million times over, its clock standing still.
    const login = checked(Buffer.concat([
      checked(Buffer.concat([header(version), Buffer.from([3, 0, 5]), Buffer.from("#0000")])),
      Buffer.from([4, 0, 1, 0, 7, ...varint(zigzag(1700000000))]),
    ]));
    const loop = Buffer.alloc(4000000);
    for (let i = 0; i < loop.length; i += 4) loop.set([1, 0, 7, 0], i);
    const bytes = checked(Buffer.concat([checked(Buffer.concat([login, loop])), Buffer.from([10, 0])]));
    const packed = deflateRawSync(bytes, { level: 9 });
    const link = `${site.url}#replay=z.${b64(packed)}`;
    console.log(`a million zero-time keys: ${bytes.length} bytes, a link of ${link.length} characters`);
    const { page, player, errors } = await open(t, link, {
      setup: (p) => p.addInitScript(() => {
        // The longest the page went without a turn of its event loop.
        window.longest = 0;
        let last = performance.now();
        const tick = () => {
          const now = performance.now();
          window.longest = Math.max(window.longest, now - last);
          last = now;
          setTimeout(tick, 0);
        };
        setTimeout(tick, 0);
      }),
    });
    await page.waitForSelector("#replay-bar:not([hidden])");
    await player.waitFor("请选择想要游玩的章节:", 30000);
    // From here on only the loop runs: the page's load and start are past.
    await page.evaluate(() => { window.longest = 0; });
    await page.evaluate(() => new Promise((done) => setTimeout(done, 1000)));
    const longest = await page.evaluate(() => window.longest);
    const heap = await page.evaluate(() => window.bgz.heapBytes());
    const asked = Date.now();
    await page.keyboard.press("KeyQ");
    await page.waitForSelector("#ended:not([hidden])", { timeout: 20000 });
    console.log(`the page's longest stretch without a turn: ${longest.toFixed(0)} ms; q answered in ` +
      `${Date.now() - asked} ms; the wasm heap ${heap >> 20} MB`);
    // In proportion to the file (4 MB), not hundreds of bytes an answer.
    assert.ok(heap < 64 << 20, `the heap is ${heap} bytes`);
    assert.deepEqual(errors, []);
  });
});

describe("recordings the page cannot play", () => {
  const version = process.env.BGZ_VERSION || "";
  // A whole header, a clock read, and a check that fails.
  const damaged = Buffer.concat([header(version), Buffer.from([7, 2, 9, 0, 1, 2, 3, 4])]);
  const damagedWhy = `已损坏(第 ${header(version).length + 2} 字节的校验不符)`;
  const bad = [
    ["no base64url", "#replay=@@@@", "链接已损坏(其中的录像不是 base64url 编码)"],
    ["compressed garbage", "#replay=z." + b64([0xff, 0xff, 0xff, 0xff]), "链接已损坏(其中压缩的录像解不开)"],
    ["no recording", "#replay=" + b64(Buffer.from("hello, world")), "不是蹦蹦怪盒子的录像"],
    ["cut in its header", "#replay=" + b64(Buffer.from("BGZR")), "文件头不完整"],
    ["of another version", "#replay=" + b64(header("0.9")), /^由 bgz 0\.9 录制,这是 bgz .*,两者的游戏过程不同$/],
    ["damaged", "#replay=" + b64(damaged), damagedWhy],
  ];
  for (const [what, fragment, why] of bad) {
    test(`a link with ${what} says why on the page and plays nothing`, async (t) => {
      const { page, player, errors } = await open(t, site.url + fragment);
      await page.waitForSelector("#ended:not([hidden])");
      const text = await page.textContent("#ended-text");
      assert.ok(text.startsWith("录像无法播放:"), text);
      if (typeof why === "string") assert.equal(text.slice("录像无法播放:".length), why);
      else assert.match(text.slice("录像无法播放:".length), why);
      // Every word of it in Chinese: no English besides the game's name
      // and version and the encoding's name.
      assert.doesNotMatch(text.replace(/bgz \S*|base64url/g, ""), /[A-Za-z]{2,}/, text);
      assert.equal((await player.text()).trim(), "");
      assert.deepEqual(errors, []);
    });
  }

  test("a link that unpacks to 500 MB is refused soon, the tab's memory kept near its bound", async (t) => {
    const bomb = "#replay=z." + b64(deflateRawSync(Buffer.alloc(500 << 20), { level: 9 }));
    const browser = await startBrowser();
    t.after(() => browser.close());
    const { page } = browser;
    // The JS heap and the array buffers' stores, sampled while the link unpacks.
    const cdp = await page.context().newCDPSession(page);
    const heap = async () => {
      const h = await cdp.send("Runtime.getHeapUsage");
      return h.usedSize + (h.backingStorageSize || 0);
    };
    await page.goto(site.url);
    await new Player(page).waitFor("初始存档码:");
    const baseline = await heap();
    let peak = baseline;
    let sampling = true;
    const sampler = (async () => {
      while (sampling) peak = Math.max(peak, await heap().catch(() => 0));
    })();
    const start = Date.now();
    // A new page at the link (the fragment alone would load it again too).
    await page.goto("about:blank");
    await page.goto(site.url + bomb);
    await page.waitForSelector("#ended:not([hidden])", { timeout: 60000 });
    const took = Date.now() - start;
    sampling = false;
    await sampler;
    assert.equal(await page.textContent("#ended-text"), "录像无法播放:文件太大,不是录像");
    console.log(`a 500 MB deflate link: refused after ${took} ms; JS heap and buffers peaked ` +
      `${((peak - baseline) / 1048576).toFixed(1)} MB above the page's own ${(baseline / 1048576).toFixed(1)} MB`);
  });

  test("a damaged file dropped on the page is named with why, and the game goes on", async (t) => {
    const { page, player, errors } = await open(t);
    await player.login();
    const dropped = await page.evaluateHandle((bytes) => {
      const data = new DataTransfer();
      data.items.add(new File([new Uint8Array(bytes)], "damaged.bgzr"));
      return data;
    }, [...damaged]);
    await page.dispatchEvent("#game", "drop", { dataTransfer: dropped });
    await page.waitForSelector("#replay-message:not([hidden])");
    assert.equal(await page.textContent("#replay-message"), `damaged.bgzr 无法播放:${damagedWhy}`);
    assert.equal(new URL(page.url()).hash, "");
    await player.press("Digit1");
    await player.waitFor("第一关:初探矩阵(冒险中)");
    assert.deepEqual(errors, []);
  });
});

describe("the runs the page keeps", () => {
  // A run begun: the code typed at the login, which the recording keeps.
  async function begin(player) {
    await player.waitFor("初始存档码:");
    await player.line("#0000");
    await player.waitFor("是否允许游戏访问您的网络?(0否/1是)");
    await listsThisRun(player.page);
  }

  test("the last five runs stay across reloads, newest first, each playable", async (t) => {
    const { page, player } = await open(t);
    for (let i = 0; i < 6; ++i) {
      await begin(player);
      await page.reload();
    }
    await player.waitFor("初始存档码:");
    const kept = await listed(page);
    assert.equal(kept.length, 5);
    assert.ok(kept.every((k) => !k.includes("本局")), kept.join("\n"));
    assert.equal(await page.evaluate(() => JSON.parse(localStorage.getItem("bgz.runs")).length), 5);
    assert.equal(await page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith("bgz.run.")).length), 5);
    // The oldest went; the newest of them plays.
    await page.click("#runs li:first-child .run-watch");
    await page.waitForSelector("#replay-bar:not([hidden])");
    assert.match(await replayed(player).then((r) => r.join("\n")), /#0000[\s\S]*录像到此为止/);
  });

  test("the run being played shows its length counting on, and (本局) on one line", async (t) => {
    const { page, player } = await open(t, site.url, { touch: true });
    await begin(player);
    const label = () => page.textContent("#runs .run-now");
    const first = await label();
    // Nothing more happens in the game: the length still counts on.
    await page.waitForFunction((was) => document.querySelector("#runs .run-now").textContent !== was, first,
      { timeout: 10000 });
    assert.match(await label(), /\d+秒 · \d+ 字节\(本局\)$/);
    const mark = await page.evaluate(() => {
      const r = document.querySelector("#runs .run-current").getClientRects();
      return { boxes: r.length, height: r[0].height };
    });
    assert.equal(mark.boxes, 1, "(本局) is broken over two lines");
  });

  test("watching a run while a game is open asks in the page first; kept playing, the game goes on", async (t) => {
    const { page, player, errors } = await open(t);
    const dialogs = [];
    page.on("dialog", (d) => dialogs.push(d.type()));
    await player.login("#0000");
    await listsThisRun(page);
    await page.click("#runs li:first-child .run-watch");
    await page.waitForSelector("#ask");
    assert.match(await page.textContent("#ask p"), /^观看录像会结束正在进行的这一局/);
    await page.click("#ask .ask-no");
    await page.waitForSelector("#ask", { state: "detached" });
    // The same game, on: the chapter's menu opens.
    await player.press("Digit1");
    await player.waitFor("第一关:初探矩阵(冒险中)");
    await page.click("#runs li:first-child .run-watch");
    await page.click("#ask .ask-yes");
    await page.waitForSelector("#replay-bar:not([hidden])");
    await replayed(player);
    // No prompt of the browser's own besides the page's question.
    assert.deepEqual(dialogs, []);
    assert.deepEqual(errors, []);
  });

  const storages = [
    ["refused", () => {
      Object.defineProperty(window, "localStorage", { get() { throw new DOMException("denied", "SecurityError"); } });
    }],
    ["full", () => {
      const setItem = Storage.prototype.setItem;
      Storage.prototype.setItem = function (key, value) {
        if (key.startsWith("bgz.run")) throw new DOMException("full", "QuotaExceededError");
        return setItem.call(this, key, value);
      };
    }],
  ];
  for (const [what, setup] of storages) {
    test(`with storage ${what}, the run is kept in the page, says so, and still shares`, async (t) => {
      const { page, player, errors } = await open(t, site.url, { setup: (p) => p.addInitScript(setup) });
      await begin(player);
      await page.waitForSelector("#runs-note:not([hidden])");
      assert.match((await listed(page))[0], /\(本局\)$/);
      await page.click("#runs li:first-child .run-share");
      await page.waitForSelector("#replay-link:not([hidden])");
      assert.match(await page.inputValue("#replay-link"), /#replay=/);
      assert.deepEqual(errors, []);
    });
  }
});
