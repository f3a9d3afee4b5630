// The browser version in headless Chromium: real key events through the game, every screen the
// clock does not change compared pixel for pixel with pathloom-headless replaying the same keys at
// the same game times, the farewell text, the keys left to the browser, and the page's figures.
//
// node tests/web/browser_test.mjs --site DIR --headless PATH --assets DIR --chromium PATH --out DIR
import { cpSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { gzipSync } from "node:zlib";

import { Serve } from "../../scripts/static_server.mjs";
import { LaunchBrowser } from "./devtools.mjs";
import {
  ClickElement, Key, kGameKeys, PressKey, Screenshot, Sleep, WaitForQuiet, WaitUntil,
} from "./page_input.mjs";
import { DecodePng, DifferentPixels } from "./png.mjs";
import {
  HeadlessScript, kLiveScore, kStartClock, ReadFrame, RunHeadless, ScreenDifference,
} from "./replay.mjs";
import { Fail, failures, Finish, TestOptions } from "./test_run.mjs";

const options = TestOptions("browser_test", ["site", "headless", "assets", "out"]);
const out = resolve(options.out);
mkdirSync(out, { recursive: true });

// Keys as Chromium's input pipeline gets them from a keyboard.
const kKeys = {
  ...kGameKeys, x: Key("x", "KeyX", 88, "x"), a: Key("a", "KeyA", 65, "a"), b: Key("b", "KeyB", 66, "b"),
  // AltGr+Q of a German layout: the character is the event's key, not its key code.
  ALTGR_Q: Key("@", "KeyQ", 81, "@"),
  // Left to the browser (Alt=1, Ctrl=2 in the protocol's modifiers).
  F5: Key("F5", "F5", 116), CTRL_R: Key("r", "KeyR", 82, undefined, 2),
  ALT_LEFT: Key("ArrowLeft", "ArrowLeft", 37, undefined, 1),
  ALT_ENTER: Key("Enter", "Enter", 13, undefined, 1),
  // Option+L of a German Mac layout.
  OPTION_L: Key("@", "KeyL", 76, "@", 1),
};

// The walk through the game. compare: the screen is the same whatever the clock does, so it
// must equal the headless runner's. Others are driven by the clock (the countdown, the walk, the
// lose screen's letters) and are only kept to look at.
const kSteps = [
  { name: "menu", keys: [], compare: true },
  { name: "menu-about", keys: ["DOWN"], compare: true },
  { name: "about", keys: ["ENTER"], compare: true },
  { name: "menu-after-about", keys: ["SPACE"], compare: true },
  { name: "how-to-play-1", keys: ["DOWN", "ENTER"], compare: true },
  { name: "how-to-play-2", keys: ["SPACE"], compare: true },
  { name: "menu-after-how-to-play", keys: ["SPACE"], compare: true },
  { name: "browser-keys", browserKeys: ["F5", "CTRL_R", "ALT_LEFT"], compare: true },
  { name: "scenarios", keys: ["UP", "UP", "ENTER"], compare: true },
  { name: "custom-name", keys: ["x", "a", "ALTGR_Q", "b"], compare: true },
  { name: "custom-refused", keys: ["ENTER"], compare: true },
  { name: "characters", keys: ["ENTER"], compare: true },
  { name: "character-3", keys: ["RIGHT", "RIGHT"], compare: true },
  { name: "countdown", keys: ["ENTER"], compare: true },
  { name: "countdown-12", keys: ["RIGHT", "RIGHT"], compare: true },
  { name: "ready", keys: ["ENTER"], compare: true },
  { name: "play", keys: ["ENTER"], settle: 1500, hide: 2000 },
  // The empty cell brought beside the start tile: the walk is lost after its first tile.
  { name: "play-moves", keys: ["UP", "SPACE", "UP", "SPACE", "LEFT", "SPACE"], settle: 400,
    measure: "play" },
  { name: "lost", keys: ["x"], settle: 5000 },
  { name: "scenarios-after-play", keys: ["ESC"], compare: true, except: kLiveScore },
  { name: "menu-after-play", keys: ["ESC"], compare: true, except: kLiveScore },
  { name: "farewell", keys: ["UP", "ENTER"], farewell: true },
];

const figures = [];

async function Metrics(page) {
  const { metrics } = await page.send("Performance.getMetrics");
  return Object.fromEntries(metrics.map(({ name, value }) => [name, value]));
}

// The share of one core the page's scripts (the game included) take over seconds of wall time.
async function ScriptShare(page, seconds) {
  const before = await Metrics(page);
  await Sleep(seconds * 1000);
  const after = await Metrics(page);
  return (after.ScriptDuration - before.ScriptDuration) / (after.Timestamp - before.Timestamp);
}

// Checks that keys the game does not use reach the browser untouched and not the game.
async function CheckBrowserKeys(page, names) {
  await page.evaluate(`window.pathloomSeen = [];
    window.pathloomWatch = (event) => {
      window.pathloomSeen.push([event.key, event.defaultPrevented]);
      event.preventDefault();  // the test's page must stay: no reload, no going back
    };
    window.addEventListener("keydown", window.pathloomWatch)`);
  const keysBefore = await page.evaluate("Module.pathloom.keyLog.length");
  for (const name of names) await PressKey(page, kKeys[name]);
  await Sleep(200);
  const seen = await page.evaluate(
    `window.removeEventListener("keydown", window.pathloomWatch); window.pathloomSeen`);
  const taken = seen.filter(([, prevented]) => prevented).map(([key]) => key);
  if (seen.length !== names.length || taken.length > 0) {
    Fail(`browser keys: ${JSON.stringify(seen)} (the page kept ${JSON.stringify(taken)})`);
  }
  if (await page.evaluate("Module.pathloom.keyLog.length") !== keysBefore) {
    Fail("browser keys: a key meant for the browser reached the game");
  }
}

// Hides the game's tab behind another for a while: the game's clock must stand still from the
// moment the page is hidden (however long the browser takes to hide it) and run again once the
// tab is back.
async function CheckHiddenTab(browser, page, milliseconds) {
  await page.evaluate(`window.pathloomHiddenAt = null;
    document.addEventListener("visibilitychange",
      () => { window.pathloomHiddenAt = Module.pathloom.clock(); }, { once: true })`);
  const { targetId } = await browser.send("Target.createTarget", { url: "about:blank" });
  const hiddenAt = await WaitUntil(page, "window.pathloomHiddenAt", 10000);
  await Sleep(milliseconds);
  const [state, hidden] =
    await page.evaluate("[document.visibilityState, Module.pathloom.clock()]");
  await browser.send("Target.closeTarget", { targetId });
  await browser.send("Target.activateTarget", { targetId: page.targetId });
  await WaitUntil(page,
    `document.visibilityState === "visible" && Module.pathloom.clock() > ${hidden}`, 10000);
  const [stateAfter, after] =
    await page.evaluate("[document.visibilityState, Module.pathloom.clock()]");
  figures.push(["Game clock while the tab was hidden for " + milliseconds / 1000 + " s",
    `${((hidden - hiddenAt) * 1000).toFixed(0)} ms`]);
  if (hiddenAt === null || state !== "hidden" || hidden - hiddenAt > 0.2) {
    Fail(`hidden tab: the page was ${state} and its clock ran ${hidden - hiddenAt} s`);
  }
  if (stateAfter !== "visible" || after <= hidden) {
    Fail(`shown again: the page is ${stateAfter} and its clock went from ${hidden} to ${after}`);
  }
}

// The canvas has the keyboard from the start; the fullscreen button and Alt+Enter toggle
// fullscreen, and the keyboard stays with the canvas.
async function CheckFocusAndFullscreen(page) {
  if (await page.evaluate("document.activeElement.id") !== "screen") {
    Fail("the canvas does not have the keyboard focus after loading");
  }
  await ClickElement(page, "#fullscreen");
  const full = await WaitUntil(page, "document.fullscreenElement !== null", 10000);
  await Sleep(500);  // the page laid out again for the screen's size
  const focus = await page.evaluate("document.activeElement.id");
  await Screenshot(page, out, "page-fullscreen");
  await PressKey(page, kKeys.ALT_ENTER);
  const back = await WaitUntil(page, "document.fullscreenElement === null", 10000);
  if (!full || focus !== "screen" || !back) {
    Fail(`fullscreen: the button gave ${full ? "" : "no "}fullscreen with the focus on ` +
      `'${focus}', and Alt+Enter ${back ? "left" : "did not leave"} it`);
  }
}

// A game that stops on a fault shows its message on the page: here every asset is zeros.
async function CheckFailureShown(browser) {
  const broken = join(out, "broken-site");
  rmSync(broken, { recursive: true, force: true });
  cpSync(resolve(options.site), broken, { recursive: true });
  // The assets under their content-hashed name; their compressed copies go, so that the
  // server sends the zeros.
  const data = join(broken, readdirSync(broken).find((name) => /^pathloom\.\w+\.data$/.test(name)));
  writeFileSync(data, Buffer.alloc(readFileSync(data).length));
  for (const suffix of [".gz", ".br"]) rmSync(data + suffix, { force: true });
  const server = await Serve(broken, 0);
  try {
    const page = await browser.openPage();
    await page.send("Page.navigate", { url: `http://127.0.0.1:${server.address().port}/` });
    let shown = "";
    for (let i = 0; i < 100 && !shown.includes("HAETTEN.FNT"); ++i) {
      await Sleep(100);
      shown = await page.evaluate("(({ hidden, className, textContent }) => " +
        "hidden || className !== 'failure' ? '' : textContent)(document.getElementById('message'))");
    }
    if (!shown.includes("HAETTEN.FNT")) Fail("a broken font file: no message on the page");
  } finally {
    server.close();
    rmSync(broken, { recursive: true, force: true });
  }
}

// On a Mac, Option types characters: there Option+L ("@" on a German layout) reaches the game.
async function CheckMacOption(browser, address) {
  const page = await browser.openPage();
  const { userAgent } = await browser.send("Browser.getVersion");
  await page.send("Emulation.setUserAgentOverride", { userAgent, platform: "MacIntel" });
  await page.send("Page.navigate", { url: `${address}?clock=${kStartClock}` });
  if (!(await WaitForQuiet(page, 300, 20000))) Fail("Mac: the menu never settled");
  await PressKey(page, kKeys.OPTION_L);
  await WaitUntil(page, "Module.pathloom.keyLog.length > 0", 10000);
  const taken = await page.evaluate("Module.pathloom.keyLog.map(([, key]) => key)");
  if (taken.join("") !== "@") Fail(`Mac: Option+L gave the game ${JSON.stringify(taken)}`);
}

// Where the page keeps its top ten, a table with names of its own, and a damaged value (a
// score that is no whole number of tens).
const kStoreKey = "pathloom.topten";
const kKeptTable = "PATHLOOM top ten\n" + ["4870 Ada", "2210 Kept Here", "1990 localStorage",
  "950 ~Tilde~", "600 ", "420 Name F", "300 x@b", "300 Nine", "80 Ten", "0 zero"]
  .map((row, i) => `${i + 1} ${row}\n`).join("");
const kDamagedTable = kKeptTable.replace("\n2 2210 ", "\n2 2215 ");

// The top ten outlives the page in its local storage. A table found there at load is the one
// the panel shows: the same screen as pathloom-headless --scores on a file holding it. A damaged
// value is reported on the console naming the key, moved to the next free set-aside key (an
// older one stays as it was), and the panel shows the placeholders, as the runner does with
// such a file.
async function CheckKeptTopTen(browser, address) {
  const older = "an older damaged value\n";
  const cases = [
    { name: "kept", stored: { [kStoreKey]: kKeptTable }, file: kKeptTable,
      after: { [kStoreKey]: kKeptTable }, message: null },
    { name: "damaged", file: kDamagedTable,
      stored: { [kStoreKey]: kDamagedTable, [`${kStoreKey}.damaged-1`]: older },
      after: { [kStoreKey]: null, [`${kStoreKey}.damaged-1`]: older,
        [`${kStoreKey}.damaged-2`]: kDamagedTable },
      message: `${kStoreKey}: damaged, line 3: the score is not a whole number of tens` },
  ];
  for (const { name, stored, file, after, message } of cases) {
    const page = await browser.openPage();
    const errors = [];
    browser.on("Runtime.consoleAPICalled", ({ type, args }, sessionId) => {
      if (sessionId === page.sessionId && type === "error") errors.push(String(args[0]?.value));
    });
    for (const domain of ["Page", "Runtime"]) await page.send(`${domain}.enable`);
    // Written into the storage before the page's own scripts run.
    await page.send("Page.addScriptToEvaluateOnNewDocument", { source:
      `for (const [key, text] of Object.entries(${JSON.stringify(stored)})) ` +
      "localStorage.setItem(key, text);" });
    await page.send("Page.navigate", { url: `${address}?clock=${kStartClock}` });
    if (!(await WaitForQuiet(page, 700, 20000))) Fail(`top ten ${name}: the menu never settled`);
    const frame = await ReadFrame(page);
    writeFileSync(join(out, `browser-top-ten-${name}.png`), frame.png);
    await Screenshot(page, out, `page-top-ten-${name}`);
    const kept = await page.evaluate(
      `Object.fromEntries(${JSON.stringify(Object.keys(after))}.map((key) => ` +
      "[key, localStorage.getItem(key)]))");
    if (JSON.stringify(kept) !== JSON.stringify(after)) {
      Fail(`top ten ${name}: the storage holds ${JSON.stringify(kept)}`);
    }
    if (message !== null && !errors.some((line) => line.startsWith(message))) {
      Fail(`top ten ${name}: no message "${message}" on the console: ${JSON.stringify(errors)}`);
    } else if (message === null && errors.length > 0) {
      Fail(`top ten ${name}: messages ${JSON.stringify(errors)}`);
    }
    await page.send("Page.close");

    // The runner in a folder of its own, where it sets a damaged file aside.
    const folder = join(out, `top-ten-${name}`);
    rmSync(folder, { recursive: true, force: true });
    mkdirSync(folder);
    writeFileSync(join(folder, "scores.txt"), file);
    const shot = join(out, `headless-top-ten-${name}.png`);
    RunHeadless(options, kStartClock,
      HeadlessScript(kStartClock, [], [{ time: frame.clock, line: `shot ${shot}` }]),
      join(folder, "replay.txt"), ["--scores", join(folder, "scores.txt")]);
    const different = DifferentPixels(DecodePng(frame.png), DecodePng(readFileSync(shot)));
    if (different !== 0) Fail(`top ten ${name}: ${different} pixels differ from the runner's`);
  }
}

async function Run() {
  const server = await Serve(resolve(options.site), 0);
  const address = `http://127.0.0.1:${server.address().port}/`;
  const browser = await LaunchBrowser(options.chromium);
  try {
    const page = await browser.openPage();
    const loaded = new Map();
    browser.on("Network.responseReceived", ({ requestId, response }) => {
      if (response.status === 200) loaded.set(requestId, new URL(response.url).pathname);
    });
    for (const domain of ["Page", "Runtime", "Network", "Performance"]) {
      await page.send(`${domain}.enable`);
    }
    await page.send("Page.navigate", { url: `${address}?clock=${kStartClock}` });
    if (!(await WaitForQuiet(page, 1000, 20000))) Fail("the menu never settled");
    const timing = await page.evaluate("Module.pathloom.timing");
    figures.push(["First frame after navigation", `${Math.round(timing.firstFrameAt)} ms`]);
    figures.push(["Menu settled after navigation", `${Math.round(timing.lastFrameAt)} ms`]);
    let raw = 0;
    let gzipped = 0;
    for (const path of new Set(loaded.values())) {
      const bytes = readFileSync(join(options.site, path.endsWith("/") ? "index.html" : path));
      raw += bytes.length;
      gzipped += gzipSync(bytes, { level: 9 }).length;
    }
    figures.push(["Everything the page loads", `${(raw / 1024).toFixed(0)} KB, ` +
      `${(gzipped / 1024).toFixed(0)} KB gzipped`]);
    if (gzipped >= 1024 * 1024) Fail(`the page loads ${gzipped} bytes gzipped, 1 MB or more`);
    const idle = await ScriptShare(page, 5);
    figures.push(["Script time idle in the menu", `${(100 * idle).toFixed(2)} %`]);
    await Screenshot(page, out, "page-menu");
    await CheckFocusAndFullscreen(page);

    const shots = [];
    let farewell = null;
    for (const step of kSteps) {
      if (step.browserKeys) await CheckBrowserKeys(page, step.browserKeys);
      for (const name of step.keys ?? []) await PressKey(page, kKeys[name]);
      if (step.farewell) {
        await Sleep(3000);
        farewell = await page.evaluate("[document.getElementById('text').textContent, " +
          "document.getElementById('screen').hidden]");
        await Screenshot(page, out, "page-farewell");
        continue;
      }
      if (step.settle) {
        await Sleep(step.settle);
      } else if (!(await WaitForQuiet(page, 700, 10000))) {
        Fail(`${step.name}: the screen kept changing`);
      }
      if (step.hide) await CheckHiddenTab(browser, page, step.hide);
      if (step.measure) {
        figures.push([`Script time during ${step.measure}`,
          `${(100 * await ScriptShare(page, 3)).toFixed(2)} %`]);
      }
      const frame = await ReadFrame(page);
      writeFileSync(join(out, `browser-${step.name}.png`), frame.png);
      shots.push({ time: frame.clock, line: `shot ${join(out, `headless-${step.name}.png`)}`,
        step });
    }

    const keyLog = await page.evaluate("Module.pathloom.keyLog");
    const sent = kSteps.reduce((count, step) => count + (step.keys ?? []).length, 0);
    if (keyLog.length !== sent) Fail(`the game got ${keyLog.length} keys of the ${sent} sent`);
    const stdout = RunHeadless(options, kStartClock, HeadlessScript(kStartClock, keyLog, shots),
      join(out, "replay.txt"));

    let compared = 0;
    for (const { step } of shots) {
      if (!step.compare) continue;
      const different = ScreenDifference(out, step.name, step.except);
      compared += 1;
      if (different !== 0) {
        Fail(`${step.name}: ${different} pixels differ from the headless runner`);
      }
    }
    figures.push(["Screens compared with pathloom-headless", `${compared}, ` +
      `${failures.filter((f) => f.includes("pixels differ")).length} different`]);
    if (farewell === null || !farewell[1] || farewell[0] !== stdout) {
      Fail(`farewell: the page shows ${JSON.stringify(farewell?.[0])}, the headless runner ` +
        `printed ${JSON.stringify(stdout)}`);
    }
    await CheckFailureShown(browser);
    await CheckMacOption(browser, address);
    await CheckKeptTopTen(browser, address);
  } finally {
    await browser.close();
    server.close();
  }
}

await Run();
for (const [what, value] of figures) console.log(`${what}: ${value}`);
writeFileSync(join(out, "figures.txt"), figures.map(([w, v]) => `${w}: ${v}\n`).join(""));
Finish("browser test", ` (screens and the replay in ${out})`);
