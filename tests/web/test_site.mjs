// The site as a browser gets it (headless Chromium): what a first visit
// costs over the wire and how soon the login shows, the website a link may
// and may not choose, the page's policy against code and connections from
// elsewhere, control characters typed or pasted into a line, and the page
// starting with no network once visited, a new build taking the old one's
// place.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { appendFileSync, cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";

import { Player, median, siteDir, skipUnlessReady, startBrowser, startSite } from "./browser.mjs";

skipUnlessReady();

const source = resolve(dirname(fileURLToPath(import.meta.url)), "../..");

// The site's last build step run again on a folder holding a site (after a
// test has changed its files): "release" or "test" (a test build).
function finishSite(root, build = "release") {
  const website = join(root, "..", "website.txt");
  writeFileSync(website, "\n");
  execFileSync(process.execPath, [join(source, "web/tools/build_site.mjs"), root, join(source, "web/src"), website, build]);
}

// A browser for one test, closed afterwards; the policy's violations are
// gathered from the page's first moment.
async function browser(t) {
  const b = await startBrowser();
  t.after(() => b.close());
  await b.page.addInitScript(() => {
    window.violations = [];
    document.addEventListener("securitypolicyviolation",
      (e) => window.violations.push({ directive: e.effectiveDirective, blocked: e.blockedURI }));
  });
  return { ...b, player: new Player(b.page) };
}

const violations = (page) => page.evaluate(() => window.violations);

// Waits for the login prompt; the page's clock then, in ms from navigation
// (to within a frame: the screen is looked at once a frame).
async function loginShown(page) {
  const at = await page.waitForFunction(
    () => window.bgz && window.bgz.screen().join("\n").includes("初始存档码:") && performance.now(),
    null, { polling: "raf", timeout: 10000 });
  return at.jsonValue();
}

describe("the site", () => {
  const website = { "/bgz/data.txt": "3\n", "/bgz/down.html": "there" };
  const beside = { "/bgz/data.txt": "3\n", "/bgz/down.html": "here" };
  let site;
  before(async () => {
    site = await startSite(website, { beside });
  });
  after(() => site.close());

  test("a first visit: the bytes over the wire, and the time to the login", async (t) => {
    const { page } = await browser(t);
    const cdp = await page.context().newCDPSession(page);
    await cdp.send("Network.enable");
    const responses = new Map();
    let wire = 0;
    cdp.on("Network.responseReceived", (e) => responses.set(e.requestId, e.response));
    cdp.on("Network.loadingFinished", (e) => { wire += e.encodedDataLength; });
    await page.goto(site.url);
    await loginShown(page);
    await page.waitForLoadState("load");
    const timing = await page.evaluate(() => [performance.getEntriesByType("navigation")[0],
      ...performance.getEntriesByType("resource")].map((e) => ({ name: e.name, size: e.transferSize })));
    const transfer = timing.reduce((sum, e) => sum + e.size, 0);
    // The time, in browsers of their own that nothing else watches.
    const times = [];
    for (let i = 0; i < 3; ++i) {
      const other = await startBrowser();
      await other.page.goto(site.url);
      times.push(await loginShown(other.page));
      await other.close();
    }
    console.log(`first visit: ${wire} bytes over the wire (CDP, headers included), ${transfer} bytes ` +
      `(resource timing) in ${timing.length} requests; login shown ${median(times).toFixed(0)} ms after ` +
      `navigation (median of ${times.map((x) => x.toFixed(0)).join(", ")}; goals: at most 450 KB, within 300 ms)`);
    // Every text and wasm file came compressed.
    for (const r of responses.values()) {
      if (/\.(html|js|css|wasm|svg|webmanifest)$|\/$/.test(new URL(r.url).pathname)) {
        assert.equal(r.headers["content-encoding"] || r.headers["Content-Encoding"], "br", r.url);
      }
    }
    assert.ok(wire <= 450 * 1024, `${wire} bytes over the wire`);
    assert.deepEqual(await violations(page), []);
  });

  test("the site serves what the game opens: G's download page and the update file, and nothing is missing",
    async (t) => {
      const own = await startSite();  // the site's own files and nothing else
      t.after(() => own.close());
      const { page, player } = await browser(t);
      const statuses = [];
      page.context().on("response", (r) => statuses.push([new URL(r.url()).pathname, r.status()]));
      await page.goto(own.url);
      await player.login(null, "1");
      // The update file is this build's: it announces nothing newer.
      assert.ok(statuses.some(([path, status]) => path === "/bgz/data.txt" && status === 200), JSON.stringify(statuses));
      assert.ok(!(await player.text()).includes("最新版本"));
      const [download] = await Promise.all([page.context().waitForEvent("page"), player.press("KeyG")]);
      await download.waitForLoadState();
      assert.equal(new URL(download.url()).pathname, "/bgz/down.html");
      assert.match(await download.title(), /^下载 新·蹦蹦怪盒子 v/);
      assert.equal(await download.getAttribute('a[href="../"]', "href"), "../");
      const packages = await download.$$eval("li a", (as) => as.map((a) => a.textContent));
      assert.ok(packages.some((f) => f.endsWith(".tar.gz")) && packages.some((f) => f.endsWith(".deb"))
        && packages.some((f) => f.endsWith("-win64.zip")), packages.join(" "));
      assert.ok(statuses.some(([path, status]) => path === "/bgz/down.html" && status === 200));
      assert.deepEqual(statuses.filter(([, status]) => status >= 400), []);
      assert.deepEqual(await violations(page), []);
    });

  // Which website the update check asks, as the requests show. The page
  // is served from 127.0.0.1 (MAIN), or from 127.0.0.2 (OWN), which is no
  // loopback host to the page (only 127.0.0.1 and localhost are, and only
  // in a test build: the cases marked "test" are served one).
  let testBuild;
  before(() => {
    testBuild = join(mkdtempSync(join(tmpdir(), "bgz-test-build-")), "site");
    cpSync(siteDir, testBuild, { recursive: true });
    finishSite(testBuild, "test");
  });
  after(() => rmSync(dirname(testBuild), { recursive: true, force: true }));
  const cases = [
    ["none: beside the page", "127.0.0.1", "", "/bgz/data.txt", null],
    ["loopback, in a test build: taken", "127.0.0.2", "?site=http://127.0.0.1:MAIN/site", "/site/bgz/data.txt", null,
      "test"],
    ["loopback, in any other build: ignored", "127.0.0.2", "?site=http://127.0.0.1:MAIN/site", "/bgz/data.txt",
      "127.0.0.1"],
    ["the page's own origin: taken", "127.0.0.2", "?site=http://127.0.0.2:OWN/site/", "/site/bgz/data.txt", null],
    ["another host: ignored", "127.0.0.1", "?site=http://example.com", "/bgz/data.txt", "example.com"],
    ["a loopback name inside another host's: ignored", "127.0.0.1", "?site=http://127.0.0.1.example.com",
      "/bgz/data.txt", "127.0.0.1.example.com"],
    ["a login before a loopback host: ignored", "127.0.0.1", "?site=http://evil@127.0.0.1:MAIN/site",
      "/bgz/data.txt", "evil@127.0.0.1"],
    ["no web address: ignored", "127.0.0.1", "?site=javascript:alert(1)", "/bgz/data.txt", "javascript:"],
  ];
  for (const [label, host, query, asked, ignored, build] of cases) {
    test(`?site= ${label}`, async (t) => {
      const root = build === "test" ? testBuild : siteDir;
      const served = host === "127.0.0.1" ? site : await startSite(website, { beside, host, root });
      if (served !== site) t.after(() => served.close());
      const { page, player, context, errors } = await browser(t);
      const from = site.requests.length, fromServed = served.requests.length;
      const value = query.replace("MAIN", new URL(site.url).port).replace("OWN", new URL(served.url).port)
        .split(/=(.*)/)[1];
      await page.goto(served.url + (value ? `?site=${encodeURIComponent(value)}` : ""));
      await player.login(null, "1");
      await player.waitFor("最新版本:v1.1.1(请前往官网更新)");
      const updates = [...new Set([...site.requests.slice(from), ...served.requests.slice(fromServed)])]
        .filter((p) => p.endsWith("/data.txt"));
      assert.deepEqual(updates, [asked]);
      const note = await page.$("#site-note");
      if (ignored) {
        assert.ok(note && (await note.isVisible()), "no line on the page");
        assert.ok((await note.textContent()).includes("已忽略 ?site=" + value), await note.textContent());
      } else {
        assert.ok(!note || !(await note.isVisible()), "a line about ?site= though it was taken");
      }
      // G opens the download page of the same website.
      const tab = context.waitForEvent("page");
      await player.press("KeyG");
      assert.equal(new URL((await tab).url()).pathname, asked.replace("data.txt", "down.html"));
      assert.deepEqual(errors, []);
      assert.deepEqual(await violations(page), []);
    });
  }

  test("code and connections from elsewhere are refused, and the page plays on", async (t) => {
    // A host the page's policy does not name (the machine answers on all of
    // 127/8): it would serve a script and answer a fetch.
    const foreign = await startSite({ "/evil.js": "window.evil = true;\n", "/data": "data" }, { host: "127.0.0.2" });
    t.after(() => foreign.close());
    const { page, player, errors } = await browser(t);
    await page.goto(site.url);
    await loginShown(page);
    const outcome = await page.evaluate(async (elsewhere) => {
      const result = {};
      try {
        await fetch(elsewhere + "site/data", { mode: "no-cors" });
        result.fetch = "answered";
      } catch (e) {
        result.fetch = "refused";
      }
      const loaded = (build) => new Promise((done) => {
        const s = document.createElement("script");
        build(s);
        s.onload = () => done("loaded");
        s.onerror = () => done("refused");
        document.body.appendChild(s);
        if (!s.src) setTimeout(() => done(window.inline ? "ran" : "refused"));
      });
      result.script = await loaded((s) => { s.src = elsewhere + "site/evil.js"; });
      result.inline = await loaded((s) => { s.textContent = "window.inline = true;"; });
      try {
        result.eval = eval("1 + 1") === 2 ? "ran" : "?";
      } catch (e) {
        result.eval = "refused";
      }
      const frame = document.createElement("iframe");
      frame.src = elsewhere + "site/data";
      document.body.appendChild(frame);
      return result;
    }, foreign.url);
    assert.deepEqual(outcome, { fetch: "refused", script: "refused", inline: "refused", eval: "refused" });
    await page.waitForFunction(() => window.violations.some((v) => v.directive === "frame-src"));
    const directives = new Set((await violations(page)).map((v) => v.directive));
    for (const d of ["connect-src", "script-src-elem", "script-src", "frame-src"]) assert.ok(directives.has(d), d);
    assert.deepEqual(foreign.requests, [], "the other host was reached");
    assert.equal(await page.evaluate(() => window.evil === undefined && window.inline === undefined), true);
    await player.login();
    await player.press("Digit1");
    await player.waitFor("第一关:初探矩阵(冒险中)");
    assert.deepEqual(errors, []);
  });

  // C1 controls are no text: the CSI here would clear the screen, and the
  // line the game gets is the plain code.
  for (const how of ["typed", "pasted"]) {
    test(`C1 controls ${how} into a line go nowhere`, async (t) => {
      const { page, player } = await browser(t);
      await page.goto(site.url);
      await loginShown(page);
      await player.idle();
      const enter = how === "typed" ? (text) => page.keyboard.insertText(text) : (text) => page.evaluate((t) => {
        const data = new DataTransfer();
        data.setData("text/plain", t);
        document.querySelector("#terminal textarea").dispatchEvent(
          new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
      }, text);
      await enter("\u009b2J\u009b31mX");
      await player.waitFor("2J31mX");
      assert.ok((await player.text()).includes("初始存档码:"), "the screen was cleared");
      for (let i = 0; i < 6; ++i) await page.keyboard.press("Backspace");
      await enter("#0\u00850\u009d\u008000");
      await page.keyboard.press("Enter");
      await player.waitFor("是否允许游戏访问您的网络?(0否/1是)");  // "#0000" was taken
    });
  }

  // The lines typed ahead hold about 4 KB, as a terminal's do: the rest of
  // a huge paste is dropped as it comes, and the memory stays small.
  test("a paste of 50 MB at the login keeps its first 4 KB and the heap small", async (t) => {
    const { page, player, errors } = await browser(t);
    await page.goto(site.url);
    await loginShown(page);
    await player.idle();
    const heap = () => page.evaluate(() => window.bgz.heapBytes());
    const before = await heap();
    await page.evaluate(() => {
      const data = new DataTransfer();
      // The code, then words on the same line: the network's question
      // reads the first of them, no number, which says no.
      data.setData("text/plain", "#0000" + " x".repeat(25 << 20));
      document.querySelector("#terminal textarea").dispatchEvent(
        new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
    });
    await page.keyboard.press("Enter");
    await player.waitFor("请选择想要游玩的章节:", 60000);
    const after = await heap();
    console.log(`50 MB pasted at the login: the wasm heap ${before >> 20} MB before, ${after >> 20} MB after`);
    // The paste itself passes through the heap once; nothing grows with it.
    assert.ok(after < before + (64 << 20), `the heap grew from ${before} to ${after} bytes`);
    await player.press("Digit1");
    await player.waitFor("第一关:初探矩阵(冒险中)");
    assert.deepEqual(errors, []);
  });
});

describe("the site offline", () => {
  // A site of the test's own, which it builds anew.
  let folder, root;
  before(() => {
    folder = mkdtempSync(join(tmpdir(), "bgz-site-"));
    root = join(folder, "site");
    cpSync(siteDir, root, { recursive: true });
  });
  after(() => rmSync(folder, { recursive: true, force: true }));

  // Waits until the service worker of the build controls the page; the
  // build's cache then.
  const controlled = (page) => page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    if (!navigator.serviceWorker.controller) {
      await new Promise((done) => navigator.serviceWorker.addEventListener("controllerchange", done, { once: true }));
    }
    return (await caches.keys()).filter((k) => k.startsWith("bgz-"));
  });

  test("once visited, the page starts and plays with the network off; a new build takes the old one's place",
    async (t) => {
      const { page, player, context, errors } = await browser(t);
      page.on("dialog", (d) => d.accept());
      let site = await startSite({}, { root });
      const port = Number(new URL(site.url).port);
      await page.goto(site.url);
      await loginShown(page);
      const [first] = await controlled(page);
      assert.ok(first, "no cache of the build");

      // Offline, the server gone: the page comes from the cache.
      await context.setOffline(true);
      await site.close();
      await page.reload();
      await player.login();
      await player.press("Digit1");
      await player.waitFor("第一关:初探矩阵(冒险中)");
      assert.equal(await page.evaluate(() => window.secondBuild), undefined);

      // A new build on the same address, and a visit with the network on:
      // its worker takes over and says so, and its cache alone stays.
      appendFileSync(join(root, "page.js"), "window.secondBuild = true;\n");
      finishSite(root);
      site = await startSite({}, { root, port });  // the same origin
      await context.setOffline(false);
      await page.reload();
      await page.waitForSelector("#update-note:not([hidden])");
      await page.evaluate(() => new Promise((done) => {
        const worker = navigator.serviceWorker.controller;
        if (worker.state === "activated") done();
        else worker.addEventListener("statechange", () => worker.state === "activated" && done());
      }));
      const caches = await page.evaluate(async () => (await caches.keys()).filter((k) => k.startsWith("bgz-")));
      assert.equal(caches.length, 1);
      assert.notEqual(caches[0], first);

      // The next start, offline again, is the new build.
      await context.setOffline(true);
      await site.close();
      await page.reload();
      await loginShown(page);
      assert.equal(await page.evaluate(() => window.secondBuild), true);
      assert.deepEqual(errors, []);
    });

  // The worker's cache, as the page sees it.
  const bgzCaches = (page) => page.evaluate(async () => (await caches.keys()).filter((k) => k.startsWith("bgz-")));

  // The browser's look for a new worker, and what became of it: "none" (the
  // same build), "redundant" (it failed to install) or "activated".
  const lookForNewWorker = (page) => page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    await registration.update();
    const worker = registration.installing || registration.waiting;
    if (!worker) return "none";
    return new Promise((done) => {
      const settled = () => ["redundant", "activated"].includes(worker.state) && done(worker.state);
      worker.addEventListener("statechange", settled);
      settled();
    });
  });

  test("a site deployed half-way is not kept: the old build stays until the whole new one is there", async (t) => {
    const { page, context, errors } = await browser(t);
    page.on("dialog", (d) => d.accept());
    const half = join(folder, "half");
    cpSync(siteDir, half, { recursive: true });
    const site = await startSite({}, { root: half });
    t.after(() => site.close());
    await page.goto(site.url);
    await loginShown(page);
    const [old] = await controlled(page);

    // The new build's files, of which the server has the new worker and
    // the old page.js yet (and the copies the server sends of it).
    const oldPage = ["page.js", "page.js.br", "page.js.gz"].map((f) => [f, readFileSync(join(half, f))]);
    appendFileSync(join(half, "page.js"), "window.secondBuild = true;\n");
    finishSite(half);
    const newPage = ["page.js", "page.js.br", "page.js.gz"].map((f) => [f, readFileSync(join(half, f))]);
    for (const [f, bytes] of oldPage) writeFileSync(join(half, f), bytes);
    assert.equal(await lookForNewWorker(page), "redundant");
    assert.deepEqual(await bgzCaches(page), [old], "the old build's cache is not the one left");
    await context.setOffline(true);
    await page.reload();
    await loginShown(page);
    assert.equal(await page.evaluate(() => window.secondBuild), undefined);

    // The whole new build: its worker takes over, with its own files.
    for (const [f, bytes] of newPage) writeFileSync(join(half, f), bytes);
    await context.setOffline(false);
    assert.equal(await lookForNewWorker(page), "activated");
    const caches = await bgzCaches(page);
    assert.equal(caches.length, 1);
    assert.notEqual(caches[0], old);
    await context.setOffline(true);
    await page.reload();
    await loginShown(page);
    assert.equal(await page.evaluate(() => window.secondBuild), true);
    assert.deepEqual(errors, []);
  });

  test("two copies of the site on one origin keep an offline copy each", async (t) => {
    const { page, context, errors } = await browser(t);
    const both = join(folder, "both");
    for (const name of ["a", "b"]) cpSync(siteDir, join(both, name), { recursive: true });
    appendFileSync(join(both, "b", "page.js"), "window.copyB = true;\n");
    finishSite(join(both, "b"));
    const site = await startSite({}, { root: both });
    t.after(() => site.close());
    for (const name of ["a", "b"]) {
      await page.goto(site.url + name + "/");
      await loginShown(page);
      await controlled(page);
    }
    assert.equal((await bgzCaches(page)).length, 2);
    await context.setOffline(true);
    for (const [name, copyB] of [["a", undefined], ["b", true]]) {
      await page.goto(site.url + name + "/");
      await loginShown(page);
      assert.equal(await page.evaluate(() => window.copyB), copyB, name);
    }
    assert.deepEqual(errors, []);
  });
});
