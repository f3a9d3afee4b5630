// The browser version played with a gamepad: Chromium cannot emulate one, so the page is given a
// pad object of the standard layout (navigator.getGamepads is replaced before the page's scripts
// run, and gamepadconnected and gamepaddisconnected are sent as the browser would); the page
// reads it as it reads a real pad. Every button's key, a held stick's repeats, a pad let go, and
// every screen equal to pathloom-headless replaying the keys the page logged.
//
// node tests/web/gamepad_test.mjs --site DIR --headless PATH --assets DIR --chromium PATH --out DIR
import { mkdirSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";

import { Serve } from "../../scripts/static_server.mjs";
import { LaunchBrowser } from "./devtools.mjs";
import { Sleep, WaitForQuiet } from "./page_input.mjs";
import { HeadlessScript, kStartClock, ReadFrame, RunHeadless, ScreenDifference } from "./replay.mjs";
import { Fail, Finish, TestOptions } from "./test_run.mjs";

const options = TestOptions("gamepad_test", ["site", "headless", "assets", "out"]);
const out = resolve(options.out);
mkdirSync(out, { recursive: true });

// The pad the page is given: seventeen buttons and four axes of the standard layout, and the
// events the browser sends when a pad comes and goes. A tap or a hold is played out at the
// page's own reads of the pad (each at an animation frame, whose time the page goes by): a tap
// is down at one read and up at the next, a held stick is let go at the first read its time
// has passed, so what the page gets follows from its own clock, however slowly its frames come.
const kPad = `(() => {
  const pad = { index: 0, id: "test pad", mapping: "standard", connected: true, timestamp: 0,
    buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })),
    axes: [0, 0, 0, 0] };
  let connected = false;
  // The time of the animation frame running now, as its callbacks are given it.
  let frameTime = 0;
  const frame = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => frame((time) => {
    frameTime = time;
    callback(time);
  });
  const Press = (index, down) => {
    pad.buttons[index].pressed = down;
    pad.buttons[index].value = down ? 1 : 0;
  };
  // What is being played out at the reads: a tap or a hold, and how far it has come.
  let acting = null;
  const Act = () => {
    if (acting === null || acting.done) return;
    if (acting.tap !== undefined) {
      Press(acting.tap, acting.down = !acting.down);
      acting.done = !acting.down;
    } else if (acting.first === null) {
      acting.first = frameTime;
      [pad.axes[0], pad.axes[1]] = acting.stick;
    } else if (frameTime - acting.first >= acting.ms) {
      pad.axes[0] = pad.axes[1] = 0;
      acting.done = true;
    } else {
      acting.last = frameTime;
    }
  };
  Object.defineProperty(Navigator.prototype, "getGamepads", { value: () => {
    if (connected) Act();
    return [connected ? pad : null, null, null, null];
  } });
  const Send = (name) => {
    const event = new Event(name);
    Object.defineProperty(event, "gamepad", { value: pad });
    window.dispatchEvent(event);
  };
  window.testPad = {
    plug(on) { connected = on; pad.connected = on; Send(on ? "gamepadconnected" : "gamepaddisconnected"); },
    button: Press,
    tap(index) { acting = { tap: index, down: false, done: false }; },
    hold(x, y, ms) { acting = { stick: [x, y], ms, first: null, last: null, done: false }; },
    // Whether the tap or hold is over, and the times of the frames the stick was first and
    // last read held at.
    acted() { return acting === null ? null : { done: acting.done, first: acting.first, last: acting.last }; },
  };
})();`;

// How many keys the page gives for an arrow pressed at the frame of time first and last read
// held at the frame of time last, as its own reads count them: the key, then one at each read
// from half a second on for every 40 ms gone by.
function KeysOfHold(first, last) {
  let keys = 1;
  if (last === null) return keys;
  for (let next = first + 500; last >= next; next += 40) ++keys;
  return keys;
}

// The buttons by their index in the standard layout.
const kA = 0, kB = 1, kX = 2, kY = 3, kBack = 8, kStart = 9, kDown = 13;

// The walk: each step presses (a button tapped, or the stick held), and the names of the keys
// the game must get from it. compare: the screen must equal the runner's.
const kSteps = [
  { name: "menu", keys: [], compare: true },
  { name: "menu-about", tap: kDown, keys: ["DOWN"], compare: true },
  { name: "about", tap: kA, keys: ["ENTER"], compare: true },
  { name: "menu-after-about", tap: kX, keys: ["SPACE"], compare: true },
  { name: "about-again", tap: kStart, keys: ["ENTER"], compare: true },
  { name: "menu-after-back", tap: kBack, keys: ["ESC"], compare: true },
  { name: "menu-b", tap: kB, keys: ["ESC"], compare: true },
  { name: "menu-y", tap: kY, keys: ["x"], compare: true },
  // Held for 1.5 s: the first key, then after half a second 25 a second (26 in all, as many as
  // the page's reads of the held stick came to).
  { name: "menu-held", stick: [0, 0.9], holdMs: 1500, repeats: "DOWN", compare: true },
  { name: "menu-up", stick: [-0.2, -1], holdMs: 100, keys: ["UP"], compare: true },
  // A pad let go gives nothing more: it is no longer read at all.
  { name: "menu-unplugged", unplug: true, tap: kA, keys: [], compare: true },
];

// Plays the step's press on the pad; for a held stick, what the page's reads of it came to.
async function Step(page, step) {
  if (step.unplug) {
    await page.evaluate("testPad.plug(false)");
    await page.evaluate(`testPad.button(${step.tap}, true)`);
    await Sleep(80);
    await page.evaluate(`testPad.button(${step.tap}, false)`);
    return null;
  }
  if (step.tap !== undefined) await page.evaluate(`testPad.tap(${step.tap})`);
  if (step.stick) await page.evaluate(`testPad.hold(${step.stick}, ${step.holdMs})`);
  if (step.tap === undefined && !step.stick) return null;
  for (const started = Date.now(); Date.now() - started < 20000; await Sleep(20)) {
    const acted = await page.evaluate("testPad.acted()");
    if (acted.done) return acted;
  }
  Fail(`${step.name}: the page never read the pad to the end of the press`);
  return null;
}

async function Run() {
  const server = await Serve(resolve(options.site), 0);
  const browser = await LaunchBrowser(options.chromium);
  try {
    const page = await browser.openPage();
    for (const domain of ["Page", "Runtime"]) await page.send(`${domain}.enable`);
    await page.send("Page.addScriptToEvaluateOnNewDocument", { source: kPad });
    await page.send("Page.navigate",
      { url: `http://127.0.0.1:${server.address().port}/?clock=${kStartClock}` });
    if (!(await WaitForQuiet(page, 1000, 20000))) Fail("gamepad: the menu never settled");
    await page.evaluate("testPad.plug(true)");
    const shots = [];
    for (const step of kSteps) {
      const before = await page.evaluate("Module.pathloom.keyLog.length");
      const acted = await Step(page, step);
      if (!(await WaitForQuiet(page, 500, 10000))) Fail(`${step.name}: the screen kept changing`);
      const names = (await page.evaluate("Module.pathloom.keyLog")).slice(before)
        .map(([, text, name]) => name ?? text);
      if (step.repeats) {
        // Read held for a second at least past the first key (no frame came half a second late),
        // so that the count tells the pace of the repeats.
        const count = KeysOfHold(acted.first, acted.last);
        if (names.join() !== Array(count).fill(step.repeats).join() || count < 14) {
          Fail(`${step.name}: held 1.5 s (read held from ${acted.first} to ${acted.last} ms), ` +
            `the game got ${JSON.stringify(names)}, not ${count} ${step.repeats}`);
        }
      } else if (names.join() !== step.keys.join()) {
        Fail(`${step.name}: the game got ${JSON.stringify(names)}, not ${JSON.stringify(step.keys)}`);
      }
      const frame = await ReadFrame(page);
      writeFileSync(join(out, `browser-pad-${step.name}.png`), frame.png);
      shots.push({ time: frame.clock, line: `shot ${join(out, `headless-pad-${step.name}.png`)}` });
    }
    const keyLog = await page.evaluate("Module.pathloom.keyLog");
    RunHeadless(options, kStartClock, HeadlessScript(kStartClock, keyLog, shots),
      join(out, "pad-replay.txt"));
    for (const step of kSteps.filter((step) => step.compare)) {
      const different = ScreenDifference(out, `pad-${step.name}`);
      if (different !== 0) Fail(`pad ${step.name}: ${different} pixels differ from the runner`);
    }
    await page.send("Page.close");
  } finally {
    await browser.close();
    server.close();
  }
}

await Run();
Finish("gamepad test", ` (screens and the replay in ${out})`);
