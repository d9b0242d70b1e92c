// Replays on the page. Every run the page plays is recorded: the game hands
// the recording's bytes over as it makes them (recorded()), and the page
// keeps the last runs in storage. Each can be watched, downloaded as a file
// (the bytes the terminal's --record writes) or shared as a link that
// carries the whole recording in its fragment. A link opened, or a
// recording dropped on the page or picked, plays on a fresh page with the
// terminal's controls.
import { ask } from "./ask.js";
import { gameModule, pressKey, state } from "./bridge.js";
import { $ } from "./dom.js";
import { focusGame } from "./focus.js";
import { decode, encode, fromLink, linkOf, linkPrefix, maxRecording as maxBytes, tooLarge } from "./replay_link.js";
import { storage } from "./storage.js";

const keep = 5;  // runs kept in storage
// Longer links are past what browsers take in an address.
const maxLink = 1500000;
const replayFile = "/replay.bgzr";
const indexKey = "bgz.runs";
const runKey = (id) => "bgz.run." + id;

let replaying = false;

// Why the game cannot play the bytes (the reader's one line), or "".
function check(bytes) {
  if (bytes.length > maxBytes) return tooLarge;
  const M = gameModule();
  if (!M || !M._bgz_recording_error) return "";  // the game is not loaded yet: it checks when it starts
  const at = M._malloc(bytes.length || 1);
  try {
    M.HEAPU8.set(bytes, at);
    return M.UTF8ToString(M._bgz_recording_error(at, bytes.length));
  } finally {
    M._free(at);
  }
}

// ---- The run being played, and the last ones in storage
// A run: {id, date, ms (its length), size}; its bytes in runBytes.
let run = null;
let runBytes = new Uint8Array(4096);
let encodedUpTo = 0;  // runBytes up to here (whole groups of 3) are in encodedHead
let encodedHead = "";
let handovers = 0;
let storeRuns = true;  // false once storage proved full
let pending = false;  // bytes not yet in storage

function readIndex() {
  if (!storage) return [];
  try {
    const list = JSON.parse(storage.getItem(indexKey) || "[]");
    return Array.isArray(list) ? list.filter((e) => e && typeof e.id === "string" && typeof e.date === "number") : [];
  } catch (e) {
    return [];
  }
}
function put(key, value) {
  try {
    storage.setItem(key, value);
    return true;
  } catch (e) {
    return false;  // full or refused
  }
}
function drop(id) {
  try {
    storage.removeItem(runKey(id));
  } catch (e) {
    // refused: it stays
  }
}
function runText() {
  const whole = run.size - (run.size % 3);
  if (whole > encodedUpTo) {
    encodedHead += encode(runBytes, encodedUpTo, whole);
    encodedUpTo = whole;
  }
  return encodedHead + encode(runBytes, whole, run.size);
}
// The run in storage, and the index; the oldest runs go to make room.
function store() {
  if (!storage || !storeRuns) return;
  const entry = { id: run.id, date: run.date, ms: run.ms, size: run.size };
  const list = [entry, ...readIndex().filter((e) => e.id !== run.id)];
  while (list.length > keep) drop(list.pop().id);
  const text = runText();
  for (;;) {
    if (put(runKey(run.id), text) && put(indexKey, JSON.stringify(list))) break;
    if (list.length <= 1) {
      // It does not fit even alone: what is stored of it stays (a
      // recording cut short plays up to there), the rest in memory.
      storeRuns = false;
      $("runs-note").hidden = false;
      return;
    }
    drop(list.pop().id);
  }
}

function recorded(bytes) {
  if (!run) run = { id: Date.now().toString(36), date: Date.now(), ms: 0, size: 0 };
  if (run.size + bytes.length > runBytes.length) {
    const grown = new Uint8Array(Math.max(runBytes.length * 2, run.size + bytes.length));
    grown.set(runBytes.subarray(0, run.size));
    runBytes = grown;
  }
  runBytes.set(bytes, run.size);
  run.size += bytes.length;
  run.ms = Date.now() - run.date;
  // The game hands over its header as it starts and again at its first
  // wait: a run is kept from the player's first answer on. The game
  // hands its bytes over before it shows the frame it waits on: storage
  // is written once the page is idle, off the way from key to frame, or
  // at once when the page goes away.
  if (++handovers >= 3 && !pending) {
    pending = true;
    if (window.requestIdleCallback) requestIdleCallback(keepRun, { timeout: 1000 });
    else setTimeout(keepRun, 0);
  }
}
function keepRun() {
  if (!pending) return;
  pending = false;
  store();
  show();
}

// ---- The list on the page
const two = (n) => String(n).padStart(2, "0");
function when(date) {
  const d = new Date(date);
  return `${d.getMonth() + 1}月${d.getDate()}日 ${two(d.getHours())}:${two(d.getMinutes())}`;
}
function length(ms) {
  const s = Math.round(ms / 1000);
  return s < 60 ? `${s}秒` : `${Math.floor(s / 60)}分${two(s % 60)}秒`;
}
const summary = (date, ms, size) => `${when(date)} · ${length(ms)} · ${size} 字节`;
function fileName(date) {
  const d = new Date(date);
  return `bgz-${d.getFullYear()}${two(d.getMonth() + 1)}${two(d.getDate())}-${two(d.getHours())}${two(d.getMinutes())}${two(d.getSeconds())}.bgzr`;
}
// The runs to show: this one (while it has begun) and the stored ones.
function runs() {
  const stored = (e) => {
    try {
      return storage.getItem(runKey(e.id)) !== null;
    } catch (x) {
      return false;
    }
  };
  const list = readIndex().filter((e) => (!run || e.id !== run.id) && stored(e));
  if (run && handovers >= 3) list.unshift({ ...run, current: true });
  return list;
}
function bytesOf(entry) {
  if (entry.current) return runBytes.slice(0, run.size);
  let text;
  try {
    text = storage.getItem(runKey(entry.id));
  } catch (e) {
    text = null;
  }
  return text === null ? null : decode(text);
}

function message(text) {
  const m = $("replay-message");
  m.textContent = text;
  m.hidden = !text;
}

function show() {
  const ol = $("runs");
  ol.textContent = "";
  for (const entry of runs()) {
    const li = document.createElement("li");
    const label = document.createElement("span");
    label.className = "run-label";
    label.textContent = summary(entry.date, entry.ms, entry.size);
    if (entry.current) {
      // The run being played: its length counts on while the list shows it.
      const mark = document.createElement("span");
      mark.className = "run-current";
      mark.textContent = "(本局)";
      label.appendChild(mark);
      label.firstChild.textContent = summary(entry.date, Date.now() - entry.date, entry.size);
      label.classList.add("run-now");
    }
    li.appendChild(label);
    for (const [name, kind, act] of [["观看", "watch", watchRun], ["下载", "download", downloadRun],
      ["分享链接", "share", shareRun]]) {
      const b = document.createElement("button");
      b.type = "button";
      b.textContent = name;
      b.className = "run-" + kind;
      b.addEventListener("click", () => act(entry));
      li.appendChild(b);
    }
    ol.appendChild(li);
  }
  $("runs-none").hidden = ol.children.length > 0;
}

function withBytes(entry, f) {
  const bytes = bytesOf(entry);
  if (!bytes) {
    message("这局录像已经不在浏览器存储里了。");
    show();
    return;
  }
  f(bytes);
}

let leaving = false;  // the page goes to a replay the player asked for
export const leavingForReplay = () => leaving;

// Plays the recording on a fresh page: this one, at its link. A game in
// progress would end: the player is asked first, here in the page.
async function watch(bytes) {
  const link = await linkOf(bytes);
  if (link.length > maxLink) {
    message("录像太长,浏览器的地址装不下:请下载后在终端里播放(bgz --replay 文件)。");
    return;
  }
  if (state.running && state.pastLogin && !replaying) {
    const sure = await ask("观看录像会结束正在进行的这一局,没有存档的进度会丢失。要观看吗?", "观看", "继续游戏");
    focusGame();
    if (!sure) return;
  }
  keepRun();
  leaving = true;
  if (link === location.href) location.reload();  // this very replay, again
  else location.href = link;  // the fragment changes: hashchange loads the page anew
}
function watchRun(entry) {
  withBytes(entry, watch);
}
function downloadRun(entry) {
  withBytes(entry, (bytes) => {
    const a = document.createElement("a");
    a.href = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
    a.download = fileName(entry.date);
    document.body.appendChild(a);
    a.click();
    a.remove();
    focusGame();
  });
}
function shareRun(entry) {
  withBytes(entry, async (bytes) => {
    const link = await linkOf(bytes);
    const field = $("replay-link");
    field.value = link;
    field.hidden = false;
    field.select();
    let copied = false;
    try {
      if (navigator.clipboard) {
        await navigator.clipboard.writeText(link);
        copied = true;
      }
    } catch (e) {
      copied = false;
    }
    message(`${copied ? "链接已复制" : "请复制上面的链接"}(${link.length} 个字符)。`);
  });
}

// ---- Recordings from files: dropped on the page, or picked
async function openFile(file) {
  if (file.size > maxBytes) {
    message(`${file.name} 无法播放:${tooLarge}`);
    return;
  }
  const bytes = new Uint8Array(await file.arrayBuffer());
  const why = check(bytes);
  if (why) message(`${file.name} 无法播放:${why}`);
  else await watch(bytes);
}
const carriesFiles = (e) => e.dataTransfer && Array.from(e.dataTransfer.types || []).includes("Files");

function listen() {
  window.addEventListener("pagehide", keepRun);
  document.addEventListener("visibilitychange", () => {
    if (document.hidden) keepRun();
  });
  window.addEventListener("dragover", (e) => {
    if (!carriesFiles(e)) return;
    e.preventDefault();
    e.dataTransfer.dropEffect = "copy";
    document.body.classList.add("dropping");
  });
  window.addEventListener("dragleave", (e) => {
    if (!e.relatedTarget) document.body.classList.remove("dropping");
  });
  window.addEventListener("drop", (e) => {
    if (!carriesFiles(e)) return;
    e.preventDefault();
    document.body.classList.remove("dropping");
    const file = e.dataTransfer.files[0];
    if (file) openFile(file);
  });
  $("replay-pick").addEventListener("click", () => $("replay-file").click());
  $("replay-file").addEventListener("change", () => {
    const file = $("replay-file").files[0];
    $("replay-file").value = "";
    if (file) openFile(file);
  });

  // A link pasted into the address of an open page plays too.
  window.addEventListener("hashchange", () => {
    if (location.hash.startsWith(linkPrefix)) location.reload();
  });

  // The replay's controls, as buttons for touch: the keys the terminal's
  // replay takes.
  for (const b of document.querySelectorAll("#replay-bar button[data-key]")) {
    b.addEventListener("click", () => {
      pressKey(b.dataset.key);
      focusGame();
    });
  }
}

// The link this page was opened with, read at once (the game loads meanwhile).
const opened = location.hash.startsWith(linkPrefix) ? fromLink(location.hash) : null;

// The current run's length, once a second, where the list shows it.
function countOn() {
  const label = document.querySelector("#runs .run-now");
  if (!label || !run || document.hidden) return;
  label.firstChild.textContent = summary(run.date, Date.now() - run.date, run.size);
}

// ---- What the page calls
export function setUpReplays() {
  listen();
  setInterval(countOn, 1000);
  $("runs-note").hidden = !!storage;
  show();
}

// The game is loaded: the arguments it starts with, or null when it must
// not start (the link's recording cannot be played; the page says why,
// through ended(status, why)).
export async function replayArgs(args, ended) {
  if (!opened) return args;
  const link = await opened;
  const why = link.error || check(link.bytes);
  if (why) {
    ended(2, "录像无法播放:" + why);
    return null;
  }
  gameModule().FS.writeFile(replayFile, link.bytes);
  replaying = true;
  $("replay-bar").hidden = false;
  document.body.classList.add("replaying");
  return ["--replay", replayFile];
}

export { recorded };

// The game has ended: a run is stored whole; a replay names its end.
export function replayEndedText(status) {
  if (replaying) return status === 0 ? "录像已结束。" : `录像没能播放到底(状态 ${status}),屏幕上写着原因。`;
  keepRun();
  return null;
}

export const isReplaying = () => replaying;
