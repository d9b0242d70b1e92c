// The page's language: the player's choice in the side panel, remembered in
// the browser's storage, else the browser's own; English for an English
// browser, Chinese (the game's own) for every other. The page's texts in
// both; the game is told at its start and whenever the switch changes.
import { keepSetting, setting } from "./storage.js";

const settingKey = "bgz.lang";
const two = (n) => String(n).padStart(2, "0");

// Each text: its Chinese, then its English.
const texts = {
  title: ["新·蹦蹦怪盒子",
    "New·Boing-Boing Monster Box"],
  language: ["语言",
    "Language"],
  loading: ["新·蹦蹦怪盒子 正在加载…",
    "New·Boing-Boing Monster Box is loading…"],
  starting: ["启动中…",
    "Starting…"],
  fontLoading: ["字体加载中…",
    "Loading the font…"],
  line: ["输入",
    "Input"],
  linePlaceholder: ["点这里输入,回车确定",
    "Tap here to type, Enter when done"],
  ok: ["确定",
    "OK"],
  enter: ["回车",
    "Enter"],
  space: ["空格",
    "Space"],
  replaying: ["正在播放录像",
    "Playing a recording"],
  pauseResume: ["暂停/继续",
    "Pause/go on"],
  slower: ["慢一点",
    "Slower"],
  faster: ["快一点",
    "Faster"],
  quit: ["退出",
    "Quit"],
  replayKeys: ["键盘:<kbd>空格</kbd> 暂停,<kbd>+</kbd> 和 <kbd>-</kbd> 调速(¼× 到 8×),<kbd>Q</kbd> 退出。",
    "Keys: <kbd>Space</kbd> pauses, <kbd>+</kbd> and <kbd>-</kbd> change the speed (¼× to 8×), <kbd>Q</kbd> quits."],
  lastCode: ["最近的存档码",
    "Last save code"],
  noCode: ["(还没有存档)",
    "(nothing saved yet)"],
  copy: ["复制",
    "Copy"],
  typeCode: ["填入",
    "Type it"],
  typeCodeTitle: ["在输入存档码的地方填入它",
    "Type it where the game asks for the save code"],
  storageNote: ["这个窗口不能使用浏览器存储:存档只保存在内存里,关闭页面就没有了。请记下存档码。",
    "This window may not use the browser's storage: saves stay in memory and go with the page. Write your save code down."],
  pad: ["屏幕按键",
    "On-screen keys"],
  replays: ["录像",
    "Recordings"],
  replaysNote: ["每一局都自动录像,这里保留最近 5 局。把录像文件(.bgzr)拖到页面上就能观看。",
    "Every game is recorded; the last 5 stay here. Drop a recording (.bgzr) on the page to watch it."],
  noRuns: ["(还没有录像)",
    "(no recordings yet)"],
  shareLink: ["分享链接",
    "Share link"],
  pickReplay: ["打开录像文件…",
    "Open a recording…"],
  runsNote: ["浏览器存储用不了或已满:录像只保存在这个页面里,关闭页面就没有了。",
    "The browser's storage is refused or full: recordings stay in this page only and go with it."],
  keys: ["按键",
    "Keys"],
  keysMove: ["W A S D 移动,数字和字母键选择。",
    "W A S D move; digit and letter keys choose."],
  keysShift: ["<kbd>Shift</kbd> 可以代替 <kbd>Ctrl</kbd>:浏览器自己占用 Ctrl+W(关闭标签页)、Ctrl+T 和 Ctrl+N。",
    "<kbd>Shift</kbd> works as <kbd>Ctrl</kbd>: the browser keeps Ctrl+W (closes the tab), Ctrl+T and Ctrl+N."],
  keysShiftZ: ["<kbd>Shift</kbd>+<kbd>Z</kbd> 离开关卡、跳过剧情、首页打开公告",
    "<kbd>Shift</kbd>+<kbd>Z</kbd> leaves a level, skips a story, opens the notices on the main menu"],
  keysShiftE: ["<kbd>Shift</kbd>+<kbd>E</kbd> 打开控制台",
    "<kbd>Shift</kbd>+<kbd>E</kbd> opens the console"],
  keysShiftWASD: ["<kbd>Shift</kbd>+<kbd>W</kbd>/<kbd>A</kbd>/<kbd>S</kbd>/<kbd>D</kbd> 发射能量弹枪",
    "<kbd>Shift</kbd>+<kbd>W</kbd>/<kbd>A</kbd>/<kbd>S</kbd>/<kbd>D</kbd> fire the energy gun"],
  keysPad: ["屏幕按键按住不放就是按住那个键,可以同时按住几个;Ctrl 键和别的键一起按就是组合键。",
    "An on-screen key held is that key held, several at once; Ctrl with another key is the chord."],
  keysFocus: ["页面失去焦点时所有按键都算松开。",
    "When the page loses the focus, every key counts as released."],
  font: ["终端字体:Noto Sans Mono CJK SC(<a href=\"fonts/OFL.txt\">SIL Open Font License</a>)。",
    "Terminal font: Noto Sans Mono CJK SC (<a href=\"fonts/OFL.txt\">SIL Open Font License</a>)."],
  restart: ["重新开始",
    "New game"],
  ended: [(status) => status === 0 ? "游戏已结束。" : "游戏已结束(状态 " + status + ")。",
    (status) => status === 0 ? "The game has ended." : "The game has ended (status " + status + ")."],
  crashed: [(what) => "游戏出错了:" + what,
    (what) => "The game failed: " + what],
  notLoaded: ["game.js 加载失败",
    "game.js failed to load"],
  when: [(d) => `${d.getMonth() + 1}月${d.getDate()}日 ${two(d.getHours())}:${two(d.getMinutes())}`,
    (d) => `${d.toLocaleString("en", { month: "short" })} ${d.getDate()}, ${two(d.getHours())}:${two(d.getMinutes())}`],
  length: [(s) => s < 60 ? `${s}秒` : `${Math.floor(s / 60)}分${two(s % 60)}秒`,
    (s) => s < 60 ? `${s} s` : `${Math.floor(s / 60)} min ${two(s % 60)} s`],
  summary: [(when, length, size) => `${when} · ${length} · ${size} 字节`,
    (when, length, size) => `${when} · ${length} · ${size} bytes`],
  thisGame: ["(本局)",
    " (this game)"],
  watchEnds: ["观看录像会结束正在进行的这一局,没有存档的进度会丢失。要观看吗?",
    "Watching a recording ends the game in progress, and what is not saved is lost. Watch it?"],
  keepPlaying: ["继续游戏",
    "Keep playing"],
  tooLarge: ["文件太大,不是录像",
    "too large for a recording"],
  linkNoInflate: ["这个浏览器无法解开压缩的链接",
    "this browser cannot unpack a compressed link"],
  linkBadDeflate: ["链接已损坏(其中压缩的录像解不开)",
    "the link is damaged (its compressed recording does not unpack)"],
  linkBadBase64: ["链接已损坏(其中的录像不是 base64url 编码)",
    "the link is damaged (its recording is not base64url)"],
  watch: ["观看",
    "Watch"],
  download: ["下载",
    "Download"],
  share: ["分享链接",
    "Share link"],
  runGone: ["这局录像已经不在浏览器存储里了。",
    "This recording is no longer in the browser's storage."],
  runTooLong: ["录像太长,浏览器的地址装不下:请下载后在终端里播放(bgz --replay 文件)。",
    "The recording is too long for a link: download it and play it in a terminal (bgz --replay FILE)."],
  linkCopied: [(copied, n) => `${copied ? "链接已复制" : "请复制上面的链接"}(${n} 个字符)。`,
    (copied, n) => `${copied ? "Link copied" : "Copy the link above"} (${n} characters).`],
  cannotPlay: [(name, why) => `${name} 无法播放:${why}`,
    (name, why) => `${name} cannot be played: ${why}`],
  replayRefused: [(why) => "录像无法播放:" + why,
    (why) => "The recording cannot be played: " + why],
  replayEnded: [(status) => status === 0 ? "录像已结束。" : `录像没能播放到底(状态 ${status}),屏幕上写着原因。`,
    (status) => status === 0 ? "The recording has ended." : `The recording stopped short (status ${status}); the screen says why.`],
  newVersion: ["新版本已下载:下次打开页面时使用。",
    "A new version has been downloaded: it is used the next time the page opens."],
  siteIgnored: [(asked, local) => `已忽略 ?site=${asked}:只接受${local ? "本页所在网站或本机(127.0.0.1、localhost)" : "本页所在网站"}的地址。`,
    (asked, local) => `?site=${asked} ignored: only this page's own site${local ? " or this machine (127.0.0.1, localhost)" : ""} may be named.`],
};

function browserLanguage() {
  const first = (navigator.languages && navigator.languages[0]) || navigator.language || "";
  return /^en\b/i.test(first) ? "en" : "zh";
}

function chosen() {
  const kept = setting(settingKey);
  return kept === "zh" || kept === "en" ? kept : browserLanguage();
}

// Chosen when first asked for, once the storage is there.
let current = null;
const followers = [];

export const language = () => current || (current = chosen());

// A text of the page in its language; a text with values takes them.
export function t(id, ...values) {
  const text = texts[id][language() === "en" ? 1 : 0];
  return typeof text === "function" ? text(...values) : text;
}

// f(language) runs at every change of language.
export function onLanguage(f) {
  followers.push(f);
}

// The page's elements name their texts: data-text (text), data-html
// (our own markup), data-title, data-placeholder, data-label (aria-label).
function apply() {
  language();
  document.documentElement.lang = current === "en" ? "en" : "zh-CN";
  document.title = t("title");
  for (const el of document.querySelectorAll("[data-text]")) el.textContent = t(el.dataset.text);
  for (const el of document.querySelectorAll("[data-html]")) el.innerHTML = t(el.dataset.html);
  for (const el of document.querySelectorAll("[data-title]")) el.title = t(el.dataset.title);
  for (const el of document.querySelectorAll("[data-placeholder]")) el.placeholder = t(el.dataset.placeholder);
  for (const el of document.querySelectorAll("[data-label]")) el.setAttribute("aria-label", t(el.dataset.label));
  const choice = document.getElementById("lang-switch");
  if (choice) choice.value = current;
  for (const f of followers) f(current);
}

export function setUpLanguage() {
  apply();
  const choice = document.getElementById("lang-switch");
  if (!choice) return;
  choice.addEventListener("change", () => {
    current = choice.value === "en" ? "en" : "zh";
    keepSetting(settingKey, current);
    apply();
  });
}
