// The page around the game: the terminal fitted to the window in the
// bundled font, the keyboard and the on-screen keypad, the save code in
// browser storage, the notice box, the replays and the end of a game. The
// game (game.js, built by Emscripten) calls the page through bgzPage.
import { attachGame, gameModule, nextInput, state, stopped } from "./bridge.js";
import { $ } from "./dom.js";
import { fetchLimited } from "./fetch_limited.js";
import { focusGame, listenForClicks } from "./focus.js";
import { writeInFont } from "./font_gate.js";
import { listenToKeyboard } from "./keyboard.js";
import { setUpKeypad } from "./keypad.js";
import { listenToLineField, readingLine, setLineMode, showLineField } from "./line_field.js";
import { loadGame } from "./load_game.js";
import { gameHasArrived, showLoaded, showProgress } from "./loading.js";
import { listenToNotice, showNotice } from "./notice.js";
import { language, onLanguage, setUpLanguage, t } from "./lang.js";
import { keepForOffline } from "./offline.js";
import { isReplaying, leavingForReplay, recorded, replayArgs, replayEndedText, setUpReplays } from "./replays.js";
import { cueTheSidePanel } from "./side_panel.js";
import { showStoredCode, storeCode } from "./storage.js";
import { createTerminal, isOpened, openWhenFontLoads, resizeScreen } from "./terminal.js";
import { installTestHooks } from "./test_hooks.js";
import { after } from "./timer.js";
import { websiteArgs } from "./website.js";

const loaded = () => showLoaded(isOpened(), state.running);

function ended(status, why) {
  stopped();
  why = why || replayEndedText(status);
  $("ended-text").textContent = why || t("ended", status);
  $("ended").hidden = false;
  $("restart").focus();
}

// ---- What the game calls
const bgzPage = {
  open(cols, rows) {
    state.running = true;
    resizeScreen(cols, rows);
    loaded();
    focusGame();
  },
  write: writeInFont,
  lineMode(on) {
    setLineMode(on);
    focusGame();
  },
  nextInput(ms) {
    if (!readingLine()) state.pastLogin = true;
    return nextInput(ms);
  },
  // Never before its time: the game keeps its cadence from the due times.
  sleep(ms) {
    return new Promise((resolve) => after(ms, resolve));
  },
  notice: showNotice,
  fetchLimited,
  openUrl(url) {
    window.open(url, "_blank", "noopener");
  },
  saved(code) {
    storeCode(code);
    showLineField();
  },
  recorded,
  ended(status) {
    ended(status);
  },
};

setUpLanguage();
showStoredCode();
setUpKeypad();
listenToLineField();
listenForClicks();
listenToNotice();
setUpReplays();
cueTheSidePanel();
keepForOffline();
// The terminal once xterm.js has come; the game starts only then.
const terminalCreated = createTerminal().then(() => {
  installTestHooks();
  listenToKeyboard();
});
terminalCreated.then(openWhenFontLoads).then(loaded, () => {});

window.addEventListener("beforeunload", (e) => {
  if (!state.running || !state.pastLogin || isReplaying() || leavingForReplay()) return;
  e.preventDefault();  // ask first: the game in progress would be lost
  e.returnValue = "";
});
// A new game, also after a replay: the page without its fragment.
$("restart").addEventListener("click", () => location.replace(location.href.split("#")[0]));

// ---- Start the game: the website (which ?site= may name), ?fetch-timeout=SEC
// the update check's time limit, as the terminal build's options do. It
// starts once the page's link, if any, is read.
const params = new URLSearchParams(location.search);
const args = websiteArgs(params);
if (params.has("fetch-timeout")) args.push("--fetch-timeout", params.get("fetch-timeout"));
// The page's language, and the switch's changes as they come.
args.push("--lang", language());
const tellGame = (l) => gameModule() && gameModule()._bgz_set_language(l === "en" ? 1 : 0);
onLanguage(tellGame);
const settings = {
  noInitialRun: true,
  bgzPage,
  onRuntimeInitialized() {
    attachGame(settings);
    tellGame(language());  // for the recording reader's reasons, before the game starts
    replayArgs(args, ended).then((run) => run && gameModule().callMain(run));
  },
  print: (text) => console.log(text),
  printErr: (text) => {
    console.warn(text);
    if (!state.running && $("ended").hidden) ended(2, text);  // the game refused to start
  },
  onAbort: (what) => ended(-1, t("crashed", what)),
};
loadGame(settings, {
  progress: showProgress,
  before: terminalCreated,
  loaded() {
    gameHasArrived();
    loaded();
  },
  failed: () => ended(-1, t("notLoaded")),
});
