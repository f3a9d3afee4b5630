// The page's side of the browser version: the game's clock, keys, canvas and text screen.
"use strict";

var Module = (function () {
  const kWidth = 320;
  const kHeight = 200;

  const shown = document.getElementById("screen");
  const textScreen = document.getElementById("text");
  const message = document.getElementById("message");
  const statusLine = document.getElementById("status");
  const fullscreenButton = document.getElementById("fullscreen");

  // The frame as the game drew it (320x200), its copy enlarged by a whole factor with sharp
  // pixels, and the canvas on the page, which filters that copy to the largest 4:3 area: each
  // game pixel 1.2 times taller than wide with even rows, as in the window.
  const frame = document.createElement("canvas");
  frame.width = kWidth;
  frame.height = kHeight;
  const frameContext = frame.getContext("2d", { willReadFrequently: true });
  const sharp = document.createElement("canvas");
  const sharpContext = sharp.getContext("2d");
  const shownContext = shown.getContext("2d", { alpha: false });
  const frameImage = new ImageData(kWidth, kHeight);

  // A test names the start clock (seconds after midnight, as pathloom-headless --clock) and
  // then gets the game time at which each key reached the game. Its clock is then the headless
  // runner's: it moves only while the game sleeps, to the very time the game slept until (or as
  // far as the key that woke it came), never while the game computes or the page is hidden, so
  // that every seed drawn from it is the same however long the browser takes to compute. Without
  // it, nothing of this happens.
  const params = new URLSearchParams(location.search);
  // A page opened as ?watch=ID watches a stored session (web/watch.js) at the pace of its own
  // clock, and plays, records and keeps nothing.
  const watch = typeof Watch !== "undefined" ? Watch.Open(() => Wake(false)) : null;
  const testClock = watch === null && params.has("clock") ? Number(params.get("clock")) : null;
  const keyLog = testClock !== null && Number.isFinite(testClock) ? [] : null;

  // The hall of fame of the page's server (web/hall_of_fame.js), when it keeps one. Its deal of
  // the day starts the game at the deal's clock, held still like a test's until the game first
  // sleeps, so that the recorded session replays from that very clock. A test's clock goes
  // without it.
  const hallOfFame = keyLog === null && watch === null && typeof HallOfFame !== "undefined" ?
      HallOfFame.Open() : null;
  let dealClock = null;

  async function AwaitDeal(sessionFile) {
    if (hallOfFame === null) return false;
    dealClock = await hallOfFame.Deal(() => Module.FS.readFile(sessionFile, { encoding: "utf8" }));
    return dealClock !== null;
  }

  // The game's clock: the time of day at its first reading, then the time the page has been
  // visible since. A hidden tab stops it, so that a countdown or a walk never runs out unseen.
  let startTimeOfDay = null;
  let startedAt = null;
  let hiddenSince = document.hidden ? performance.now() : null;
  let hiddenTotal = 0;
  let testNow = testClock;

  function LocalTimeOfDay() {
    const now = new Date();
    return now.getHours() * 3600 + now.getMinutes() * 60 + now.getSeconds() +
        now.getMilliseconds() / 1000;
  }

  function Clock() {
    if (watch !== null) return watch.Clock();
    if (keyLog !== null) return sleeper === null ? testNow : SleptTo(sleeper);
    const now = hiddenSince !== null ? hiddenSince : performance.now();
    if (startTimeOfDay === null) {
      startTimeOfDay = dealClock !== null ? dealClock : LocalTimeOfDay();
      if (dealClock === null) StartClock(now);
    }
    // A deal's clock holds still until the game first sleeps.
    if (startedAt === null) return startTimeOfDay;
    return startTimeOfDay + (now - startedAt - hiddenTotal) / 1000;
  }

  function StartClock(now) {
    startedAt = now;
    hiddenTotal = 0;
  }

  // The game sleeps in a promise until the game time wakeAt, milliseconds from now; a key (when
  // it waits for one) or the tab being hidden or shown ends the sleep early.
  let sleeper = null;

  function Sleep(milliseconds, wakeOnKey, wakeAt) {
    if (keyLog === null && startedAt === null) {
      StartClock(hiddenSince !== null ? hiddenSince : performance.now());
    }
    // A watch's clock may run faster than real time, or stand (no timer then).
    const wait = watch !== null ? watch.RealWait(milliseconds) : Math.max(0, milliseconds);
    return new Promise((resolve) => {
      const timer = wait === null ? null : setTimeout(() => Wake(false, true), wait);
      sleeper = { wakeOnKey, resolve, timer, wakeAt, since: performance.now(),
                  startedHidden: hiddenSince !== null };
    });
  }

  // A moment for the page between long stretches of the game's work: resolves in a task of its
  // own, queued behind the page's waiting ones (input, drawing), so that no stretch holds the
  // page up. Not a sleep: a test's or a deal's clock stands still, and no key is taken.
  const breath = new MessageChannel();
  let breathTaken = null;
  breath.port1.onmessage = () => breathTaken();

  function Breathe() {
    return new Promise((resolve) => {
      breathTaken = resolve;
      breath.port2.postMessage(null);
    });
  }

  // A test's game time had a sleep ended now: as far as it has lasted, up to its end, and none
  // of it while the page is hidden (a change of visibility ends every sleep).
  function SleptTo({ wakeAt, since, startedHidden }) {
    if (startedHidden) return testNow;
    const end = hiddenSince !== null ? hiddenSince : performance.now();
    return Math.min(testNow + Math.max(0, end - since) / 1000, wakeAt);
  }

  function Wake(byKey, timedOut = false) {
    if (sleeper === null || (byKey && !sleeper.wakeOnKey)) return;
    const { resolve, timer } = sleeper;
    if (keyLog !== null) {
      testNow = timedOut && hiddenSince === null ? sleeper.wakeAt : SleptTo(sleeper);
    }
    sleeper = null;
    clearTimeout(timer);
    resolve();
  }

  document.addEventListener("visibilitychange", () => {
    if (document.hidden) {
      if (hiddenSince === null) hiddenSince = performance.now();
    } else if (hiddenSince !== null) {
      hiddenTotal += performance.now() - hiddenSince;
      hiddenSince = null;
    }
    Wake(false);
  });

  // The game's key texts: printable characters as themselves (from KeyboardEvent.key, so the
  // layout and AltGr are honoured), and the keys below by the game's names for them. What those
  // send (ENTER 13, the arrows the byte 0 and a scan code, ...) the game itself tells the page
  // when it starts (learnKeys), from its one table of keys. Function keys and Ctrl, Alt and Meta
  // combinations are the browser's (F5 reloads, Ctrl+W closes, Alt+Left goes back).
  const kNamedKeys = {
    Enter: "ENTER", Escape: "ESC", Backspace: "BACKSPACE", Tab: "TAB", ArrowUp: "UP",
    ArrowDown: "DOWN", ArrowLeft: "LEFT", ArrowRight: "RIGHT", Home: "HOME", End: "END",
    PageUp: "PGUP", PageDown: "PGDN", Insert: "INSERT", Delete: "DELETE",
  };
  // The game's named keys and what each sends, and the names by what they send.
  let keyTexts = {};
  let keyNames = {};

  function LearnKeys(table) {
    keyTexts = table;
    keyNames = Object.fromEntries(Object.entries(table).map(([name, text]) => [text, name]));
  }

  // On a Mac, Option types characters (Option+L is "@" on a German layout) and the browser's
  // shortcuts use Command instead.
  const kOptionTypes = /Mac|iPhone|iPad/.test(navigator.platform);

  // Whether a character is one the game takes as typed (codes 32 to 126).
  function IsPrintable(character) {
    const code = character.charCodeAt(0);
    return character.length === 1 && code >= 32 && code <= 126;
  }

  function KeyText(event) {
    const altGraph = event.getModifierState("AltGraph");
    const printable = event.key.length === 1;
    const typedWithAlt = altGraph || (kOptionTypes && printable && !event.ctrlKey);
    if (event.metaKey || ((event.ctrlKey || event.altKey) && !typedWithAlt)) return null;
    if (printable) return IsPrintable(event.key) ? event.key : null;
    return Object.hasOwn(kNamedKeys, event.key) ? event.key : null;
  }

  const keys = [];
  let inTextMode = false;

  window.addEventListener("keydown", (event) => {
    if (inTextMode) return;
    if (event.key === "Enter" && event.altKey && !event.ctrlKey) {
      event.preventDefault();
      if (!event.repeat) ToggleFullscreen();
      return;
    }
    // While watching, the keyboard does not play (web/watch.js takes its own keys).
    if (watch !== null) return;
    const text = KeyText(event);
    if (text === null) return;
    event.preventDefault();
    QueueKey(text);
  });

  // One key for the game, from the keyboard, the on-screen controls or a gamepad alike: a
  // printable character, or a key's KeyboardEvent.key ("ArrowUp"); queued (what it sends is
  // looked up as the game takes it), and a wait for a key ends.
  function QueueKey(text) {
    if (inTextMode || watch !== null) return;
    keys.push(text);
    Wake(true);
  }

  function TakeKey() {
    if (keys.length === 0) return null;
    const queued = keys.shift();
    const key = Object.hasOwn(kNamedKeys, queued) ? keyTexts[kNamedKeys[queued]] : queued;
    if (keyLog !== null) keyLog.push([Clock(), key, keyNames[key]]);
    return key;
  }

  // Where the game's area sits: centred, or at the top of the page while the on-screen controls
  // take the room below it.
  let areaAtTop = false;
  // The area the canvas and the text screen were last placed in, "" before their first place:
  // they are placed again only when it changes, so that a frame drawn costs the page no new
  // layout.
  let placedIn = "";

  // Until the canvas has its first place (once the page's scripts have set the page out), a
  // script that moves the area only says where it goes.
  function PlaceAreaAtTop(atTop) {
    areaAtTop = atTop;
    if (placedIn !== "") DrawShown();
  }

  // The part of the page the game and the page's own controls share, in CSS pixels: all of it
  // less the strip the hall of fame's panel takes at its right or bottom (right and bottom),
  // when it shows one, or the watch's bar at the bottom. With touchControls, a panel below
  // leaves room under the game for them.
  function Room(touchControls) {
    const width = window.innerWidth;
    const height = window.innerHeight;
    const panel = watch !== null ? watch.LayOut(width, height) :
        hallOfFame !== null ? hallOfFame.LayOut(width, height, touchControls) :
        { right: 0, bottom: 0 };
    return { width: width - panel.right, height: height - panel.bottom, ...panel };
  }

  // The largest 4:3 area of the page's room, centred (or at the top, the touch controls below
  // it), in device pixels.
  function ShownArea() {
    const ratio = window.devicePixelRatio || 1;
    const room = Room(areaAtTop);
    const outputWidth = Math.floor(room.width * ratio);
    const outputHeight = Math.floor(room.height * ratio);
    let width = outputWidth;
    let height = outputHeight;
    if (width * 3 > height * 4) {
      width = Math.floor(height * 4 / 3);
    } else {
      height = Math.floor(width * 3 / 4);
    }
    const factor = Math.max(1, Math.min(Math.floor(width / kWidth), Math.floor(height / kHeight)));
    return {
      ratio, width, height, factor,
      x: Math.floor((outputWidth - width) / 2),
      y: areaAtTop ? 0 : Math.floor((outputHeight - height) / 2),
    };
  }

  function Place(element, area) {
    element.style.left = area.x / area.ratio + "px";
    element.style.top = area.y / area.ratio + "px";
    element.style.width = area.width / area.ratio + "px";
    element.style.height = area.height / area.ratio + "px";
  }

  function DrawShown() {
    const area = ShownArea();
    const where = [area.x, area.y, area.width, area.height, area.ratio].join(" ");
    if (where !== placedIn) {
      placedIn = where;
      if (shown.width !== area.width || shown.height !== area.height) {
        shown.width = area.width;
        shown.height = area.height;
      }
      if (sharp.width !== kWidth * area.factor) {
        sharp.width = kWidth * area.factor;
        sharp.height = kHeight * area.factor;
      }
      Place(shown, area);
      Place(textScreen, area);
      // Eighty columns of the text screen across the area (a monospace glyph is 0.6 em wide).
      textScreen.style.fontSize = area.width / area.ratio / 80 / 0.6 + "px";
    }
    // Until the game's first frame, the canvas shows nothing but the page's black.
    if (timing.firstFrameAt === null) return;
    sharpContext.imageSmoothingEnabled = false;
    sharpContext.drawImage(frame, 0, 0, sharp.width, sharp.height);
    shownContext.imageSmoothingEnabled = true;
    shownContext.drawImage(sharp, 0, 0, shown.width, shown.height);
  }

  const timing = { firstFrameAt: null, lastFrameAt: null, frames: 0 };

  function ShowFrame(bytes) {
    frameImage.data.set(bytes);
    frameContext.putImageData(frameImage, 0, 0);
    const now = performance.now();
    if (timing.firstFrameAt === null) timing.firstFrameAt = now;
    DrawShown();
    timing.lastFrameAt = now;
    timing.frames += 1;
    message.hidden = true;
  }

  // Fullscreen through the standard calls or Safari's prefixed ones. Where neither is there
  // (Safari on the iPhone) or the page may not use it, the button is hidden and Alt+Enter does
  // nothing; a refusal leaves the page as it is.
  const root = document.documentElement;
  const requestFullscreen = root.requestFullscreen ?? root.webkitRequestFullscreen;
  const exitFullscreen = document.exitFullscreen ?? document.webkitExitFullscreen;
  const fullscreenAllowed = typeof requestFullscreen === "function" &&
      typeof exitFullscreen === "function" &&
      (document.fullscreenEnabled ?? document.webkitFullscreenEnabled) === true;
  fullscreenButton.hidden = !fullscreenAllowed;

  const FullscreenElement = () => document.fullscreenElement ?? document.webkitFullscreenElement;

  function ToggleFullscreen() {
    if (!fullscreenAllowed) return;
    try {
      const asked = FullscreenElement() ? exitFullscreen.call(document) :
          requestFullscreen.call(root);
      if (asked instanceof Promise) asked.catch(() => {});
    } catch {
      // Refused at once: nothing changes.
    }
  }

  fullscreenButton.addEventListener("click", () => {
    ToggleFullscreen();
    shown.focus();
  });
  for (const name of ["fullscreenchange", "webkitfullscreenchange"]) {
    document.addEventListener(name, () => {
      fullscreenButton.textContent = FullscreenElement() ? "Leave fullscreen" : "Fullscreen";
    });
  }
  window.addEventListener("resize", DrawShown);
  // The canvas takes its place (unseen until then) once the page's scripts have set the page out,
  // the touch controls included, so that nothing moves when the game draws; then it takes the
  // keyboard.
  document.addEventListener("DOMContentLoaded", () => {
    DrawShown();
    shown.focus();
  });

  // The farewell lines after EXIT GAME come as standard output, on the text screen.
  function LeaveGraphics() {
    inTextMode = true;
    shown.hidden = true;
    textScreen.hidden = false;
    document.body.classList.add("left-graphics");
  }

  function Print(line) {
    if (inTextMode) {
      textScreen.textContent += line + "\n";
    } else {
      console.log(line);
    }
  }

  // Messages on standard error are shown when the game stops with a failure, in the failure
  // display the loader keeps (web/loader.js).
  const errors = [];
  const ShowFailure = (text) => PathloomLoader.showFailure(text);

  // The game's end, from the runtime's exit or from the game itself once it has slept.
  // What the game tells the player beside its picture (a top ten that could not be kept): the
  // status line under the page's buttons and its title, until the game takes it away.
  function ShowStatus(text) {
    statusLine.textContent = text;
    statusLine.hidden = text === "";
    document.title = text === "" ? "PATHLOOM" : "PATHLOOM - " + text;
  }

  function Ended(status) {
    if (status !== 0) {
      ShowFailure("PATHLOOM stopped: " + (errors.join("\n") || "status " + status));
    }
    if (watch !== null) watch.Ended(status);
  }

  return {
    pathloom: {
      clock: Clock, takeKey: TakeKey, sleep: Sleep, breathe: Breathe, showFrame: ShowFrame,
      leaveGraphics: LeaveGraphics, frameCanvas: frame, timing, keyLog,
      queueKey: QueueKey, learnKeys: LearnKeys, isPrintable: IsPrintable,
      placeAreaAtTop: PlaceAreaAtTop, room: Room,
      awaitDeal: AwaitDeal, ended: Ended, showStatus: ShowStatus, watch,
      offerSession: (score, name) => hallOfFame.Offer(score, name),
    },
    print: Print,
    printErr: (line) => {
      errors.push(line);
      console.error(line);
    },
    onExit: Ended,
    onAbort: (what) => ShowFailure("PATHLOOM stopped: " + what),
  };
})();
