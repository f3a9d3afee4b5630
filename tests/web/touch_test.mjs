// The browser version played by touch alone on an emulated phone, portrait and landscape: real
// touch events on the on-screen controls through the menu, the set-up (a name typed through the
// device keyboard's text field), a won play and the name field, every screen the clock does not
// change equal to pathloom-headless replaying the keys the page logged; the controls' layout
// beside the game, and their mouse use on a desktop.
//
// node tests/web/touch_test.mjs --site DIR --headless PATH --assets DIR --chromium PATH --out DIR
import { mkdirSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";

import { Serve } from "../../scripts/static_server.mjs";
import { LaunchBrowser } from "./devtools.mjs";
import {
  ClickElement, ElementCentre, Screenshot, Sleep, WaitForQuiet,
} from "./page_input.mjs";
import {
  HeadlessScript, kLiveScore, kStartClock, ReadFrame, ReadState, RunHeadless, ScreenDifference,
} from "./replay.mjs";
import { BoardOfState, FindRoute, RouteKeys } from "./route.mjs";
import { Fail, Finish, TestOptions } from "./test_run.mjs";

const options = TestOptions("touch_test", ["site", "headless", "assets", "out"]);
const out = resolve(options.out);
mkdirSync(out, { recursive: true });

// Phones and a tablet as DevTools emulates them, with touch.
const Device = (width, height, deviceScaleFactor) => ({
  width, height, deviceScaleFactor, mobile: true,
  screenOrientation: width > height ? { type: "landscapePrimary", angle: 90 } :
    { type: "portraitPrimary", angle: 0 },
});
const kPortrait = Device(390, 844, 3);
const kLandscape = Device(844, 390, 3);
const kTablet = Device(1024, 768, 2);

// The controls, by the words they are named with, and the key each sends as the runner names it.
const kControls = ["Up", "Down", "Left", "Right", "Enter", "Space", "X", "Escape", "Backspace",
  "Keyboard"];
const kControlOfKey = { UP: "Up", DOWN: "Down", LEFT: "Left", RIGHT: "Right", ENTER: "Enter" };

// The walk through the game by touch. taps: controls touched in turn (Keyboard opens or closes
// the device keyboard and sends no key); keys: how many keys the game must get from the step,
// when not one a tap. compare: the screen must equal the runner's. closes: the step ends a text
// field, and the device keyboard must close with it.
const kWalk = [
  { name: "menu", compare: true },
  // Two quick taps: two keys, and the page does not zoom.
  { name: "menu-how-to-play", doubleTap: "Down", keys: 2, compare: true },
  { name: "menu-about", taps: ["Up"], compare: true },
  { name: "about", taps: ["Enter"], compare: true },
  // A long press on a key that does not repeat: one key, no menu, no selection.
  { name: "menu-after-about", longPress: "Space", keys: 1, compare: true },
  { name: "menu-play", taps: ["Up"], compare: true },
  { name: "scenarios", taps: ["Enter"], compare: true },
  // The custom scenario's name: typed on the device keyboard, then erased with Backspace.
  { name: "custom-typed", taps: ["X", "Keyboard"], type: "ab", keys: 3, compare: true },
  { name: "custom-erased", taps: ["Backspace"], compare: true },
  // ENTER ends the field: the device keyboard goes with it.
  { name: "custom-refused", taps: ["Enter"], closes: true, compare: true },
  { name: "characters", taps: ["Enter"], compare: true },
  { name: "character-2", taps: ["Right"], compare: true },
  { name: "countdown", taps: ["Enter"], compare: true },
  // Held: the arrow repeats, and the countdown stops at its longest, 30 seconds.
  { name: "countdown-30", hold: "Right", compare: true },
  { name: "ready", taps: ["Enter"], compare: true },
  { name: "ready-landscape", device: kLandscape, keys: 0, compare: true },
  { name: "play", taps: ["Enter"], settle: 500, route: true },
  { name: "won", taps: ["X"], settle: "walk" },
  { name: "name-field", taps: ["Enter"], settle: 2500, compare: true, except: kLiveScore },
  // A word composed on the device keyboard reaches the game as it is composed.
  { name: "name-typed", taps: ["Keyboard"], compose: ["Ad", "Ada"], keys: 3, compare: true,
    except: kLiveScore },
  { name: "name-retyped", taps: ["Backspace"], type: "a", keys: 2, compare: true,
    except: kLiveScore },
  // The page's storage refuses the table (full, or switched off): the status line and the
  // page's title say so, and the game's picture is the one a kept table gives.
  { name: "scenarios-after-win", taps: ["Enter"], closes: true, compare: true,
    except: kLiveScore, storageRefuses: true },
  { name: "menu-after-win", device: kPortrait, taps: ["Escape"], compare: true,
    except: kLiveScore },
];

// How long the held arrow is held.
const kHoldMs = 1500;

async function Emulate(page, device) {
  await page.send("Emulation.setDeviceMetricsOverride", device);
  await page.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 5 });
  await Sleep(200);
}

// The control named by its word.
const Control = (label) => `#controls [aria-label="${label}"]`;

// A finger on a control for holdMs, then lifted.
async function Touch(page, label, holdMs = 40) {
  const [x, y] = await ElementCentre(page, Control(label));
  await page.send("Input.dispatchTouchEvent",
    { type: "touchStart", touchPoints: [{ x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 }] });
  await Sleep(holdMs);
  await page.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  await Sleep(60);
}

const KeyCount = (page) => page.evaluate("Module.pathloom.keyLog.length");

// The state the runner reaches replaying the page's keys up to now.
async function StateNow(page, clock, name) {
  const [now, keyLog] = await page.evaluate("[Module.pathloom.clock(), Module.pathloom.keyLog]");
  const file = join(out, `touch-${name}.txt`);
  RunHeadless(options, clock, HeadlessScript(clock, keyLog, [{ time: now, line: `state ${file}` }]),
    join(out, `touch-${name}-replay.txt`));
  return ReadState(file);
}

// The game deals a play's board from the timer tick it is dealt in (the clock seeds the random
// generator). A time after from for the key that starts a play, whose board has a route made by
// turning tiles and is the same for the key up to kLatencyMs later (the time a touch takes to
// reach the game).
const kLatencyMs = 20;

function KeyTimeForADeal(from) {
  const file = join(out, "touch-deal.txt");
  // Five ENTERs lead from the menu to a play, the last 2.2 s after the start.
  const script = ["wait 1", ..."1234".split("").flatMap(() => ["key ENTER", "wait 0.3"]),
    "key ENTER", "wait 0.5", `state ${file}`].join("\n") + "\n";
  const Deal = (time) => {
    RunHeadless(options, (time - 2.2).toFixed(6), script, join(out, "touch-deal-script.txt"));
    return BoardOfState(ReadState(file));
  };
  for (let time = from; ; time += 0.01) {
    const board = Deal(time);
    if (FindRoute(board) !== null &&
        JSON.stringify(Deal(time + kLatencyMs / 1000)) === JSON.stringify(board)) {
      return time;
    }
  }
}

// Waits until the page's clock has just passed time; whether it was caught within 8 ms.
async function JustAfter(page, time) {
  for (;;) {
    const now = await page.evaluate("Module.pathloom.clock()");
    if (now >= time) return now < time + kLatencyMs / 2000;
    if (time - now > 0.01) await Sleep((time - now) * 1000 - 8);
  }
}

// Where the controls are against the game's canvas and the page: all ten, each a button named
// by its word, inside the page, and never over the game (tests/web/layout_test.mjs walks every
// size): below it at the page's top, or beside it.
async function CheckLayout(page, what, place) {
  const layout = await page.evaluate(`(() => {
    const box = (element) => (({ left, top, right, bottom }) => ({ left, top, right, bottom }))(
      element.getBoundingClientRect());
    const named = ${JSON.stringify(kControls)}.map((label) => Array.from(
      document.querySelectorAll('[aria-label="' + label + '"]'), (element) => element.tagName));
    return { named, canvas: box(document.getElementById("screen")),
      pad: box(document.getElementById("pad")), actions: box(document.getElementById("actions")),
      corner: box(document.getElementById("corner")), width: innerWidth, height: innerHeight,
      scrollWidth: document.documentElement.scrollWidth,
      scrollHeight: document.documentElement.scrollHeight,
      hidden: document.getElementById("controls").hidden };
  })()`);
  await Screenshot(page, out, `page-touch-${what}`);
  const { named, canvas, pad, actions, corner, width, height } = layout;
  const problems = [];
  named.forEach((tags, i) => {
    if (tags.length !== 1 || tags[0] !== "BUTTON") problems.push(`${kControls[i]}: ${tags}`);
  });
  if (layout.hidden) problems.push("the controls are hidden");
  if (layout.scrollWidth > width || layout.scrollHeight > height) problems.push("scroll bars");
  if (Math.abs((canvas.bottom - canvas.top) * 4 / 3 - (canvas.right - canvas.left)) > 2) {
    problems.push(`the game is ${JSON.stringify(canvas)}, not a 4:3 area`);
  }
  const Inside = (box) => box.left >= 0 && box.top >= 0 && box.right <= width &&
    box.bottom <= height;
  const Apart = (a, b) => a.right <= b.left || b.right <= a.left || a.bottom <= b.top ||
    b.bottom <= a.top;
  for (const [name, box] of [["arrows", pad], ["keys", actions], ["page buttons", corner]]) {
    if (!Inside(box)) problems.push(`the ${name} leave the page: ${JSON.stringify(box)}`);
  }
  if (!Apart(pad, actions) || !Apart(pad, corner) || !Apart(actions, corner)) {
    problems.push("controls overlap each other");
  }
  if (!Apart(pad, canvas) || !Apart(actions, canvas) || !Apart(corner, canvas)) {
    problems.push("controls over the game");
  }
  if (place === "below" && (pad.top < canvas.bottom || actions.top < canvas.bottom ||
      corner.top < canvas.bottom || canvas.top !== 0)) {
    problems.push("not below the game at the top of the page");
  }
  if (place === "beside" && (pad.right > canvas.left || actions.left < canvas.right)) {
    problems.push("not beside the game");
  }
  if (problems.length > 0) Fail(`layout ${what}: ${problems.join("; ")}`);
}

// The page after the walk: never scrolled, zoomed or selected, and every long-press menu
// stopped.
async function CheckPageStill(page) {
  const still = await page.evaluate(`[scrollX, scrollY, visualViewport.scale,
    getSelection().toString(), window.pathloomMenus]`);
  if (still[0] !== 0 || still[1] !== 0 || still[2] !== 1 || still[3] !== "" ||
      still[4].some((prevented) => !prevented)) {
    Fail(`the page moved: scroll ${still[0]},${still[1]}, zoom ${still[2]}, selection ` +
      `"${still[3]}", menus ${JSON.stringify(still[4])}`);
  }
}

async function Walk(browser, address, clock) {
  const page = await browser.openPage();
  for (const domain of ["Page", "Runtime"]) await page.send(`${domain}.enable`);
  await Emulate(page, kPortrait);
  // Long-press menus as the page leaves them (the page's own handlers have run by then), and
  // what moved on the page as it opened (the layout shifts, with what shifted).
  await page.send("Page.addScriptToEvaluateOnNewDocument", { source: `window.pathloomMenus = [];
    window.addEventListener("contextmenu",
      (event) => window.pathloomMenus.push(event.defaultPrevented));
    window.pathloomShifts = [];
    new PerformanceObserver((list) => window.pathloomShifts.push(...list.getEntries().map(
      (entry) => entry.sources.map((source) => source.node?.id || source.node?.nodeName))))
      .observe({ type: "layout-shift", buffered: true });` });
  await page.send("Page.navigate", { url: `${address}?clock=${clock}` });
  if (!(await WaitForQuiet(page, 1000, 20000))) Fail("touch: the menu never settled");
  await CheckLayout(page, "portrait", "below");
  const shifts = await page.evaluate("window.pathloomShifts");
  if (shifts.length > 0) Fail(`touch: the page moved as it opened: ${JSON.stringify(shifts)}`);

  const shots = [];
  let routeTiles = 0;
  for (const step of kWalk) {
    if (step.storageRefuses) {
      await page.evaluate("Storage.prototype.setItem = () => { " +
        "throw new DOMException('the quota is used up', 'QuotaExceededError'); }");
    }
    const before = await KeyCount(page);
    let expected = step.keys ?? (step.taps ?? []).filter((label) => label !== "Keyboard").length;
    if (step.device) {
      await Emulate(page, step.device);
      await CheckLayout(page, step.name, step.device === kLandscape ? "beside" : "below");
    }
    // The key that starts the play at a time whose board has a route (found a little ahead,
    // and at least twice as far as the last search took). A time missed, by a late wake on a
    // loaded machine, gives way to a later one: so many tries that a loaded machine gets one.
    for (let tries = 1, ahead = 2; step.route; ++tries) {
      const searched = performance.now();
      const time = KeyTimeForADeal(await page.evaluate("Module.pathloom.clock()") + ahead);
      const searchSeconds = (performance.now() - searched) / 1000;
      if (await JustAfter(page, time)) break;
      if (tries === 30) {
        Fail(`play: every time for the key was missed (the last search took ${searchSeconds.toFixed(1)} s)`);
        break;
      }
      ahead = Math.max(2, 2 * searchSeconds);
    }
    for (const label of step.taps ?? []) {
      await Touch(page, label);
      if (label === "Keyboard" && step.type === undefined && step.compose === undefined &&
          await page.evaluate("document.activeElement.id") === "typing") {
        Fail(`${step.name}: Keyboard left the device keyboard open`);
      }
    }
    if (step.doubleTap) {
      await Touch(page, step.doubleTap, 20);
      await Touch(page, step.doubleTap, 20);
    }
    if (step.longPress) await Touch(page, step.longPress, 1200);
    if (step.hold) await Touch(page, step.hold, kHoldMs);
    if (step.type !== undefined || step.compose !== undefined) {
      const [focus, pressed] = await page.evaluate("[document.activeElement.id, " +
        "document.querySelector('[aria-label=\"Keyboard\"]').getAttribute('aria-pressed')]");
      if (focus !== "typing" || pressed !== "true") {
        Fail(`${step.name}: Keyboard did not open the text field (focus on '${focus}')`);
      }
      for (const text of step.compose ?? []) {
        await page.send("Input.imeSetComposition",
          { text, selectionStart: text.length, selectionEnd: text.length });
        await Sleep(60);
      }
      await page.send("Input.insertText", { text: step.type ?? step.compose.at(-1) });
      await Sleep(60);
    }
    if (step.route) {
      await Sleep(step.settle);
      const state = await StateNow(page, clock, "play");
      const board = BoardOfState(state);
      const route = FindRoute(board);
      if (route === null) {
        Fail("play: the board the runner dealt has no route made by turning tiles");
        break;
      }
      const keys = RouteKeys(board, route, Number(state.CursorX), Number(state.CursorY));
      for (const key of keys) await Touch(page, kControlOfKey[key]);
      expected += keys.length;
      routeTiles = route.length + 1;  // the start tile counts, the exit not
    }
    const got = await KeyCount(page) - before;
    if (step.hold ? got < 4 : got !== expected) {
      Fail(`${step.name}: the game got ${got} keys, not ${step.hold ? "a repeat" : expected}`);
    }
    if (step.settle === "walk") {
      await Sleep(1660 * routeTiles + 1500);
    } else if (step.settle) {
      await Sleep(step.settle);
    } else if (!(await WaitForQuiet(page, 700, 10000))) {
      Fail(`${step.name}: the screen kept changing`);
    }
    if (step.closes && await page.evaluate("document.activeElement.id") === "typing") {
      Fail(`${step.name}: the device keyboard stayed open after the field ended`);
    }
    if (step.storageRefuses) {
      const told = "the top ten could not be saved: pathloom.topten: the page's local storage " +
        "refused it (full, or switched off)";
      const [line, hidden, title] = await page.evaluate("[document.getElementById('status')" +
        ".textContent, document.getElementById('status').hidden, document.title]");
      if (line !== told || hidden || title !== `PATHLOOM - ${told}`) {
        Fail(`${step.name}: the status line ${JSON.stringify([line, hidden, title])}`);
      }
      await Screenshot(page, out, `page-touch-${step.name}`);
      // The line has its room beside the game, as the page's buttons have.
      const [status, canvas] = await page.evaluate("['status', 'screen'].map((id) => " +
        "(({ left, top, right, bottom }) => ({ left, top, right, bottom }))(" +
        "document.getElementById(id).getBoundingClientRect()))");
      if (!(status.right <= canvas.left || canvas.right <= status.left ||
          status.bottom <= canvas.top || canvas.bottom <= status.top)) {
        Fail(`${step.name}: the status line ${JSON.stringify(status)} is over the game`);
      }
    }
    const frame = await ReadFrame(page);
    writeFileSync(join(out, `browser-touch-${step.name}.png`), frame.png);
    shots.push({ time: frame.clock, step,
      line: `shot ${join(out, `headless-touch-${step.name}.png`)}` });
  }
  await CheckPageStill(page);

  const keyLog = await page.evaluate("Module.pathloom.keyLog");
  RunHeadless(options, clock, HeadlessScript(clock, keyLog, shots), join(out, "touch-replay.txt"));
  let compared = 0;
  for (const { step } of shots) {
    if (!step.compare) continue;
    compared += 1;
    const different = ScreenDifference(out, `touch-${step.name}`, step.except);
    if (different !== 0) Fail(`touch ${step.name}: ${different} pixels differ from the runner`);
  }
  console.log(`Touch screens compared with pathloom-headless: ${compared}`);
  await page.send("Page.close");
}

// A tablet whose page is about the game's shape gets the controls below the game, which
// shrinks to leave them their room. A desktop has none until asked for, then a mouse plays
// them, and the choice outlives a reload.
async function CheckDesktopAndTablet(browser, address, clock) {
  const tablet = await browser.openPage();
  await Emulate(tablet, kTablet);
  await tablet.send("Page.navigate", { url: address });
  if (!(await WaitForQuiet(tablet, 700, 20000))) Fail("tablet: the menu never settled");
  await CheckLayout(tablet, "tablet", "below");
  await tablet.send("Page.close");
  const page = await browser.openPage();
  await page.send("Page.navigate", { url: `${address}?clock=${clock}` });
  if (!(await WaitForQuiet(page, 700, 20000))) Fail("desktop: the menu never settled");
  const Hidden = () => page.evaluate("document.getElementById('controls').hidden");
  if (!(await Hidden())) Fail("desktop: the controls show without being asked for");
  const Click = async (selector) => {
    await ClickElement(page, selector);
    await Sleep(100);
  };
  await Click("#show-controls");
  await Click(Control("Down"));
  const [keys, focus] = await page.evaluate("[Module.pathloom.keyLog.map(([, key]) => key), " +
    "document.activeElement.id]");
  if (await Hidden() || keys.join() !== "\0P" || focus !== "screen") {
    Fail(`desktop: a click on Down gave the game ${JSON.stringify(keys)}, focus on '${focus}'`);
  }
  await page.send("Page.reload");
  if (!(await WaitForQuiet(page, 700, 20000)) || await Hidden()) {
    Fail("desktop: the controls asked for are gone after a reload");
  }
  await Click("#show-controls");
  if (!(await Hidden())) Fail("desktop: the controls do not hide again");
  await page.send("Page.close");
}

async function Run() {
  const clock = kStartClock;
  const server = await Serve(resolve(options.site), 0);
  const address = `http://127.0.0.1:${server.address().port}/`;
  const browser = await LaunchBrowser(options.chromium);
  try {
    await Walk(browser, address, clock);
    await CheckDesktopAndTablet(browser, address, clock);
  } finally {
    await browser.close();
    server.close();
  }
}

await Run();
Finish("touch test", ` (screens and the replay in ${out})`);
