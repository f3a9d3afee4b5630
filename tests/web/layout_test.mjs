// The page's layout at every size from a small phone to a desktop, both ways up, with the touch
// controls and without, on a page of a static server (no hall of fame) and of pathloom-server
// (its panel, shown where it leaves the game room enough or on request by the page's button):
// no control covers a pixel of the game's canvas, nothing leaves the page, and nothing moves
// once shown (no layout shift at all while the page opens, the panel arriving included, nor
// when a desktop's page is touched for the first time and the touch controls come, nor when the
// status line under the page's buttons comes and goes), and the page's largest paint is its
// first (the loading display): nothing shown later outgrows it.
//
// node tests/web/layout_test.mjs --site DIR --server PATH --assets DIR --chromium PATH --out DIR
import { mkdirSync, rmSync } from "node:fs";
import { resolve } from "node:path";

import { Serve } from "../../scripts/static_server.mjs";
import { LaunchBrowser } from "./devtools.mjs";
import { FreePort, StartServer, StopServer } from "./hall_server.mjs";
import { ClickElement, Screenshot, Sleep } from "./page_input.mjs";
import { Fail, Finish, TestOptions } from "./test_run.mjs";

const options = TestOptions("layout_test", ["site", "server", "assets", "out"]);
const out = resolve(options.out);
rmSync(out, { recursive: true, force: true });
mkdirSync(out, { recursive: true });

// Page sizes in CSS pixels with the device pixel ratio of a device of that size: phones both
// ways up, tablets, laptops and desktops.
const kSizes = [[360, 640, 3], [640, 360, 3], [390, 844, 3], [844, 390, 3], [412, 915, 2.625],
  [915, 412, 2.625], [768, 1024, 2], [1024, 768, 2], [820, 1180, 2], [1180, 820, 2],
  [600, 900, 1], [800, 600, 1], [1280, 720, 1], [1366, 768, 1], [1080, 1920, 1],
  [1920, 1080, 1]];
// The desktops among them (a pixel ratio of 1, no touch when the page opens).
const kDesktops = kSizes.filter(([, , ratio]) => ratio === 1);
// Sizes, touch or not, at which the status line comes and goes: desktops with their buttons
// beside the game and above it, a tablet and phones both ways up, with touch and without.
const kStatusSizes = [[[1280, 720, 1], false], [[800, 600, 1], false], [[1024, 768, 2], true],
  [[640, 360, 3], false], [[844, 390, 3], true], [[390, 844, 3], true], [[768, 1024, 2], true]];
// What the game says there when the page's storage refuses its top ten.
const kStatus = "the top ten could not be saved: pathloom.topten: the page's local storage " +
  "refused it (full, or switched off)";

// Where the page's parts are, in CSS pixels: the canvas, the panel (or null), and each control
// shown, by its name; and the layout shifts seen since the page opened.
const kParts = `(() => {
  const Box = (element) => (({ left, top, right, bottom }) => ({ left, top, right, bottom }))(
    element.getBoundingClientRect());
  // Where an element's text is painted, which may reach beyond its box.
  const Painted = (element) => {
    const range = document.createRange();
    range.selectNodeContents(element);
    return Box(range);
  };
  const Shown = (element) => element !== null && element.offsetParent !== null &&
    getComputedStyle(element).visibility === "visible";
  const controls = [...document.querySelectorAll("#controls button, #corner button, " +
    "#hall-of-fame-send, #hall-of-fame-offline")].filter(Shown);
  const panel = document.getElementById("hall-of-fame");
  return {
    canvas: Box(document.getElementById("screen")),
    panel: Shown(panel) ? Box(panel) : null,
    controls: controls.map((element) => ({ name: element.getAttribute("aria-label") ||
      element.id || element.textContent, ...Box(element) })),
    width: innerWidth, height: innerHeight, shifts: window.pathloomShifts,
    largest: window.pathloomLargest, animations: document.getAnimations().length,
    frames: Module.pathloom.timing.frames,
    deal: document.getElementById("hall-of-fame-deal")?.textContent ?? "",
    status: Shown(document.getElementById("status")) ? Painted(document.getElementById("status"))
      : null, title: document.title,
    folded: document.getElementById("show-hall-of-fame").hidden ? null :
      document.getElementById("show-hall-of-fame").getAttribute("aria-pressed") !== "true",
  };
})()`;

const Apart = (a, b) => a.right <= b.left || b.right <= a.left || a.bottom <= b.top ||
  b.bottom <= a.top;
const Inside = (box, width, height) => box.left >= 0 && box.top >= 0 && box.right <= width &&
  box.bottom <= height;

// What is wrong with the parts' places: a control over the game, the panel or another control,
// anything outside the page, a canvas not 4:3.
function Problems({ canvas, panel, controls, width, height }) {
  const problems = [];
  const shape = (canvas.right - canvas.left) / (canvas.bottom - canvas.top);
  if (!(Math.abs(shape - 4 / 3) < 0.01)) problems.push(`the canvas ${JSON.stringify(canvas)}`);
  for (const [name, box] of [["canvas", canvas], ["panel", panel],
    ...controls.map((control) => [control.name, control])]) {
    if (box !== null && !Inside(box, width, height)) problems.push(`${name} leaves the page`);
  }
  if (panel !== null && !Apart(panel, canvas)) problems.push("the panel is over the game");
  controls.forEach((control, i) => {
    if (!Apart(control, canvas)) problems.push(`${control.name} is over the game`);
    const inPanel = control.name.startsWith("hall-of-fame-");
    if (panel !== null && !inPanel && !Apart(control, panel)) {
      problems.push(`${control.name} is over the panel`);
    }
    for (const other of controls.slice(i + 1)) {
      if (!Apart(control, other)) problems.push(`${control.name} and ${other.name} overlap`);
    }
  });
  return problems;
}

// Opens the page at one size, touch or not, with observers of its layout shifts and largest
// paints, and waits until it has drawn the game (and, on the hall of fame's page, shown the
// deal) and a moment for anything that would still move; the page and its parts then.
async function Open(browser, address, withPanel, [width, height, ratio], touch) {
  const page = await browser.openPage();
  for (const domain of ["Page", "Runtime"]) await page.send(`${domain}.enable`);
  await page.send("Emulation.setDeviceMetricsOverride", { width, height,
    deviceScaleFactor: ratio, mobile: touch, screenOrientation: width > height ?
      { type: "landscapePrimary", angle: 90 } : { type: "portraitPrimary", angle: 0 } });
  await page.send("Emulation.setTouchEmulationEnabled", { enabled: touch, maxTouchPoints: 5 });
  await page.send("Page.addScriptToEvaluateOnNewDocument", { source: `window.pathloomShifts = [];
    new PerformanceObserver((list) => window.pathloomShifts.push(...list.getEntries().map(
      (entry) => [entry.value, entry.hadRecentInput, entry.sources.map((source) =>
        source.node?.id || source.node?.nodeName)])))
      .observe({ type: "layout-shift", buffered: true });
    window.pathloomLargest = [];
    new PerformanceObserver((list) => window.pathloomLargest.push(...list.getEntries().map(
      (entry) => entry.element?.id || entry.element?.nodeName)))
      .observe({ type: "largest-contentful-paint", buffered: true });` });
  await page.send("Page.navigate", { url: address });
  let parts = null;
  for (let waited = 0; waited < 20000; waited += 100) {
    await Sleep(100);
    parts = await page.evaluate(`typeof Module === "object" ? ${kParts} : null`);
    if (parts !== null && parts.frames > 0 && (!withPanel || parts.deal !== "")) break;
  }
  await Sleep(250);
  return { page, parts: await page.evaluate(kParts) };
}

// What is wrong with a page opened and settled: its places, never opened, the number of
// controls shown, any layout-shift entry at all.
function Settled(parts, withPanel, touch) {
  const problems = Problems(parts);
  if (parts.frames === 0 || (withPanel && parts.deal === "")) problems.push("never opened");
  if (parts.controls.length !== (touch ? 10 : 0) + (withPanel ? 3 : 2)) {
    problems.push(`${parts.controls.length} controls shown`);
  }
  if (parts.shifts.length > 0) problems.push(`layout shifts ${JSON.stringify(parts.shifts)}`);
  return problems;
}

// Opens the page at one size, touch or not, and checks the places and that nothing moved.
async function CheckSize(browser, address, withPanel, [width, height, ratio], touch) {
  const what = `${width}x${height}${touch ? " touch" : ""}${withPanel ? " hall of fame" : ""}`;
  const { page, parts } = await Open(browser, address, withPanel, [width, height, ratio], touch);
  try {
    // Screenshots of the pages with the most on them, to look at.
    const name = `page-${width}x${height}${touch ? "-touch" : ""}${withPanel ? "-hall" : ""}`;
    if (touch && withPanel) await Screenshot(page, out, name);
    const problems = Settled(parts, withPanel, touch);
    if (parts.largest.join() !== "message") {
      problems.push(`largest paints ${JSON.stringify(parts.largest)}, not the loading display alone`);
    }
    // Where the panel waits behind the page's button, the button shows it, again clear of all.
    if (parts.folded) {
      await ClickElement(page, "#show-hall-of-fame");
      await Sleep(300);
      const unfolded = await page.evaluate(kParts);
      await Screenshot(page, out, `${name}-unfolded`);
      if (unfolded.panel === null) problems.push("the page's button shows no panel");
      problems.push(...Problems(unfolded).map((problem) => `unfolded: ${problem}`));
    }
    if (problems.length > 0) Fail(`${what}: ${problems.join("; ")}`);
    return parts;
  } finally {
    await page.send("Page.close");
  }
}

// A desktop's page, opened without touch, touched for the first time in the middle of the game:
// the touch controls come, clear of the game and of everything else, and nothing shown moved
// (no layout-shift entry at all, not even one the browser counts as an answer to the touch).
async function CheckFirstTouch(browser, address, withPanel, size) {
  const what = `${size[0]}x${size[1]} first touch${withPanel ? " hall of fame" : ""}`;
  const { page, parts: before } = await Open(browser, address, withPanel, size, false);
  try {
    await page.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 5 });
    const { left, top, right, bottom } = before.canvas;
    await page.send("Input.dispatchTouchEvent", { type: "touchStart",
      touchPoints: [{ x: (left + right) / 2, y: (top + bottom) / 2 }] });
    await page.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    let parts = null;
    for (let waited = 0; waited < 3000; waited += 50) {
      await Sleep(50);
      parts = await page.evaluate(kParts);
      if (parts.controls.length >= 10 && parts.animations === 0) break;
    }
    await Sleep(250);
    parts = await page.evaluate(kParts);
    await Screenshot(page, out, `first-touch-${size[0]}x${size[1]}${withPanel ? "-hall" : ""}`);
    const problems = Settled(parts, withPanel, true);
    if (problems.length > 0) Fail(`${what}: ${problems.join("; ")}`);
  } finally {
    await page.send("Page.close");
  }
}

// Waits until the page has no animation left (a fade around a layout) and a moment more; the
// page's parts then.
async function Still(page) {
  for (let waited = 0; waited < 3000; waited += 50) {
    await Sleep(50);
    if ((await page.evaluate(kParts)).animations === 0) break;
  }
  await Sleep(250);
  return page.evaluate(kParts);
}

// What is wrong with the status line, where shown says it shows (with the title saying it):
// over the game, a control or the panel, outside the page, or showing where it should not.
function StatusProblems(parts, shown) {
  const { status, canvas, panel, controls, title, width, height } = parts;
  if (!shown) {
    return [status !== null && "the status line still shows",
      title !== "PATHLOOM" && `the title is ${JSON.stringify(title)}`].filter(Boolean);
  }
  if (status === null) return ["the status line does not show"];
  return [title !== `PATHLOOM - ${kStatus}` && `the title is ${JSON.stringify(title)}`,
    !Inside(status, width, height) && "the status line leaves the page",
    ...[["the game", canvas], ["the panel", panel], ...controls.map((box) => [box.name, box])]
      .filter(([, box]) => box !== null && !Apart(status, box))
      .map(([name]) => `the status line is over ${name}`)].filter(Boolean);
}

// A page at one size, touch or not: the game shows the status line, then takes it away. Each
// time nothing shown moves (no layout-shift entry at all), the line covers nothing and shows
// only while it says something, and the title says what it says.
async function CheckStatus(browser, address, withPanel, [size, touch]) {
  const what = `${size[0]}x${size[1]} status line${touch ? " touch" : ""}` +
    `${withPanel ? " hall of fame" : ""}`;
  const { page, parts: opened } = await Open(browser, address, withPanel, size, touch);
  try {
    const problems = [];
    let seen = opened.shifts.length;
    for (const text of [kStatus, ""]) {
      await page.evaluate(`Module.pathloom.showStatus(${JSON.stringify(text)})`);
      const parts = await Still(page);
      const when = text === "" ? "gone" : "shown";
      if (text !== "") {
        await Screenshot(page, out, `status-${size[0]}x${size[1]}${touch ? "-touch" : ""}` +
          `${withPanel ? "-hall" : ""}`);
      }
      const shifts = parts.shifts.slice(seen);
      seen = parts.shifts.length;
      problems.push(...[...Problems(parts), ...StatusProblems(parts, text !== ""),
        ...(shifts.length > 0 ? [`layout shifts ${JSON.stringify(shifts)}`] : [])]
        .map((problem) => `${when}: ${problem}`));
    }
    if (problems.length > 0) Fail(`${what}: ${problems.join("; ")}`);
  } finally {
    await page.send("Page.close");
  }
}

const browser = await LaunchBrowser(options.chromium);
const plain = await Serve(resolve(options.site), 0);
const hall = await StartServer(options, out, 43200, await FreePort());
let checked = 0;
let folded = 0;
let touched = 0;
let statuses = 0;
try {
  for (const [address, withPanel] of [[`http://127.0.0.1:${plain.address().port}/`, false],
    [`http://127.0.0.1:${hall.port}/`, true]]) {
    for (const size of kSizes) {
      for (const touch of [false, true]) {
        const parts = await CheckSize(browser, address, withPanel, size, touch);
        checked += 1;
        if (parts.folded) folded += 1;
      }
    }
    for (const size of kDesktops) {
      await CheckFirstTouch(browser, address, withPanel, size);
      touched += 1;
    }
    for (const sized of kStatusSizes) {
      await CheckStatus(browser, address, withPanel, sized);
      statuses += 1;
    }
  }
} finally {
  await browser.close();
  plain.close();
  await StopServer(hall);
}
console.log(`Layouts checked: ${checked}, the panel behind its button in ${folded}; ` +
  `desktops touched for the first time: ${touched}; status line shown and taken away: ` +
  `${statuses}`);
Finish("layout test", ` (pages in ${out})`);
