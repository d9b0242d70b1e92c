// A player's first visit to the site: the built site served by
// web/serve.mjs, a new headless Chromium with an empty profile (no cache,
// no service worker), and the time from navigation to the login screen
// drawn in the terminal. Three profiles:
//   phone    390x844, 1.6 Mbit/s down, 150 ms round trip, CPU 4x slower;
//   3G       390x844, 0.7 Mbit/s down, 300 ms round trip, CPU 6x slower;
//   desktop  1200x800, no throttling.
// Beside each time: the bytes on the wire before the login (headers
// included), the floor those bytes set on that link (bytes / bandwidth + 3
// round trips: the connection, the page, the files it asks for) and the
// time's ratio to it, and all that the server sent in the visit (the service
// worker's copy of the site too). One visit's network log shows what the page
// asked for when.
//
//   node bench/web/first_visit.mjs [RUNS]     (make bench-web; default 3 runs)
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";

import { median, missing, startBrowser, startSite } from "../../tests/web/browser.mjs";

const why = missing();
if (why) {
  console.log(`first_visit: cannot run: ${why}`);
  process.exit(1);
}
const runs = Number(process.argv[2] || process.env.BENCH_RUNS || 3);

const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const profiles = [
  { name: "phone (slow 4G)", device: phone, down: 1.6e6, rtt: 150, cpu: 4 },
  { name: "3G", device: phone, down: 0.7e6, rtt: 300, cpu: 6 },
  { name: "desktop", device: { viewport: { width: 1200, height: 800 } }, down: 0, rtt: 0, cpu: 1 },
];
const loginText = "初始存档码:";

// The moment (page clock, ms from navigation) the terminal's rows first
// show the login, seen from the page's own DOM changes: no polling that
// would load a throttled CPU.
function watchForLogin(text) {
  window.bgzLoginAt = null;
  const look = () => {
    const rows = document.querySelector(".xterm-rows");
    if (rows && rows.textContent.includes(text)) {
      window.bgzLoginAt = performance.now();
      observer.disconnect();
    }
  };
  const observer = new MutationObserver(look);
  observer.observe(document, { subtree: true, childList: true, characterData: true });
}

async function visit(site, profile) {
  const servedBefore = served.bytes;
  const b = await startBrowser(profile.device, { testHooks: false });  // the page as a player gets it
  try {
    const { page } = b;
    await page.addInitScript(watchForLogin, loginText);
    const cdp = await page.context().newCDPSession(page);
    await cdp.send("Network.enable");
    if (profile.down) {
      await cdp.send("Network.emulateNetworkConditions", {
        offline: false, latency: profile.rtt, downloadThroughput: profile.down / 8, uploadThroughput: profile.down / 8,
      });
    }
    if (profile.cpu > 1) await cdp.send("Emulation.setCPUThrottlingRate", { rate: profile.cpu });
    const requests = new Map();
    cdp.on("Network.requestWillBeSent", (e) => {
      if (!requests.has(e.requestId)) requests.set(e.requestId, { url: e.request.url, start: e.timestamp, end: null, bytes: 0 });
    });
    cdp.on("Network.loadingFinished", (e) => {
      const r = requests.get(e.requestId);
      if (r) Object.assign(r, { end: e.timestamp, bytes: e.encodedDataLength });
    });
    cdp.on("Network.loadingFailed", (e) => {
      const r = requests.get(e.requestId);
      if (r) Object.assign(r, { end: e.timestamp, failed: true });
    });
    await page.goto(site.url, { waitUntil: "commit" });
    const loginAt = await (await page.waitForFunction(() => window.bgzLoginAt, null,
      { timeout: 120000, polling: 250 })).jsonValue();
    // The navigation's start on the network's clock (seconds).
    const navStart = Math.min(...[...requests.values()].map((r) => r.start));
    const loginClock = navStart + loginAt / 1000;
    // What else the visit loads: the rest of the font, and the service
    // worker's copy of the site (its requests are the server's alone to see).
    await page.waitForFunction(async () => [...document.fonts].every((f) => f.status === "loaded") &&
      (await navigator.serviceWorker.getRegistration())?.active?.state === "activated", null,
      { timeout: 120000, polling: 250 });
    // (A worker's script is loaded where the page's log does not see it
    // end: waited for a while, no longer.)
    for (let waited = 0; waited < 5000 && [...requests.values()].some((r) => r.end === null); waited += 50) {
      await new Promise((done) => setTimeout(done, 50));
    }
    const list = [...requests.values()].filter((r) => !r.url.startsWith("data:"));
    const before = list.filter((r) => r.end !== null && r.end <= loginClock);
    return {
      login: loginAt,
      bytes: before.reduce((s, r) => s + r.bytes, 0),
      total: served.bytes - servedBefore,
      log: list.map((r) => ({ path: new URL(r.url).pathname + (r.failed ? " (failed)" : ""), start: (r.start - navStart) * 1000,
        end: r.end === null ? null : (r.end - navStart) * 1000, bytes: r.bytes })),
    };
  } finally {
    await b.close();
  }
}

const kb = (n) => (n / 1000).toFixed(0) + " KB";
// Every byte the server sends, headers included (a connection carries one
// request at a time).
const served = { bytes: 0 };
const site = await startSite({}, {
  serve(req, res) {
    const socket = req.socket, from = socket.bytesWritten;
    res.once("finish", () => { served.bytes += socket.bytesWritten - from; });
    return false;
  },
});
try {
  const rows = [];
  for (const profile of profiles) {
    const visits = [];
    for (let i = 0; i < runs; ++i) visits.push(await visit(site, profile));
    const login = median(visits.map((v) => v.login));
    const bytes = median(visits.map((v) => v.bytes));
    const total = median(visits.map((v) => v.total));
    const floor = profile.down ? (bytes * 8) / profile.down * 1000 + 3 * profile.rtt : null;
    rows.push({ profile, login, bytes, total, floor, times: visits.map((v) => v.login) });
    const middle = visits.find((v) => v.login === login) || visits[0];
    console.log(`\n${profile.name}: one visit's network log (ms from navigation)`);
    for (const r of middle.log.sort((a, b) => a.start - b.start)) {
      const end = r.end === null ? "   …" : r.end.toFixed(0).padStart(6);
      console.log(`  ${r.start.toFixed(0).padStart(6)} → ${end} ${kb(r.bytes).padStart(7)}  ${r.path}`);
    }
    console.log(`  login at ${middle.login.toFixed(0)}`);
  }
  console.log(`\nfirst visit, median of ${runs}:`);
  console.log("| profile | login | bytes before the login | floor | login ÷ floor | bytes the server sent |");
  console.log("|---|---:|---:|---:|---:|---:|");
  for (const r of rows) {
    const floor = r.floor === null ? "—" : (r.floor / 1000).toFixed(2) + " s";
    const ratio = r.floor === null ? "—" : (r.login / r.floor).toFixed(2);
    const login = r.login >= 1000 ? (r.login / 1000).toFixed(2) + " s" : r.login.toFixed(0) + " ms";
    console.log(`| ${r.profile.name} | ${login} | ${kb(r.bytes)} | ${floor} | ${ratio} | ${kb(r.total)} |`);
  }
  for (const r of rows) console.log(`  ${r.profile.name}: ${r.times.map((t) => t.toFixed(0)).join(", ")} ms`);
} finally {
  await site.close();
}
