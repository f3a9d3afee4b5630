// The page in headless Chromium for what is around the game: fullscreen where the browser lacks
// or refuses it, the page's text and controls readable (contrast at rest), the loading and
// failure display announced, and the text that tells a screen reader what the game is.
//
// node tests/web/access_test.mjs --site DIR --chromium PATH
import { resolve } from "node:path";

import { Serve } from "../../scripts/static_server.mjs";
import { LaunchBrowser } from "./devtools.mjs";
import { ClickElement, Key, PressKey, Sleep, WaitForQuiet } from "./page_input.mjs";
import { Fail, Finish, TestOptions } from "./test_run.mjs";

const options = TestOptions("access_test", ["site"]);

// Browsers without fullscreen for the page (Safari on the iPhone has neither call), and one
// whose call throws at once: the button is hidden or does nothing, and nothing throws.
const kFullscreenCases = [
  { name: "missing", shown: false, source: `
    for (const name of ["requestFullscreen", "webkitRequestFullscreen"]) delete Element.prototype[name];
    for (const name of ["exitFullscreen", "webkitExitFullscreen", "fullscreenEnabled"]) delete Document.prototype[name];` },
  { name: "switched off", shown: false, source:
    "Object.defineProperty(Document.prototype, 'fullscreenEnabled', { get: () => false });" },
  { name: "throwing", shown: true, source:
    "Element.prototype.requestFullscreen = () => { throw new TypeError('refused'); };" },
];

// Alt+Enter, the page's other way into fullscreen.
const kAltEnter = Key("Enter", "Enter", 13, undefined, 1);

async function CheckFullscreenFallback(browser, address) {
  for (const { name, shown, source } of kFullscreenCases) {
    const page = await browser.openPage();
    const thrown = [];
    browser.on("Runtime.exceptionThrown", ({ exceptionDetails }, sessionId) => {
      if (sessionId === page.sessionId) thrown.push(exceptionDetails.exception?.description);
    });
    for (const domain of ["Page", "Runtime"]) await page.send(`${domain}.enable`);
    await page.send("Page.addScriptToEvaluateOnNewDocument", { source });
    await page.send("Page.navigate", { url: address });
    if (!(await WaitForQuiet(page, 500, 20000))) Fail(`fullscreen ${name}: no menu`);
    const hidden = await page.evaluate("document.getElementById('fullscreen').hidden");
    if (!hidden) await ClickElement(page, "#fullscreen");
    await PressKey(page, kAltEnter);
    await Sleep(300);
    const full = await page.evaluate("document.fullscreenElement !== null");
    if (hidden === shown || full || thrown.length > 0) {
      Fail(`fullscreen ${name}: the button is ${hidden ? "hidden" : "shown"}, fullscreen ` +
        `${full}, exceptions ${JSON.stringify(thrown)}`);
    }
    await page.send("Page.close");
  }
}

// Every piece of text the page shows at rest, buttons and touch controls included: the
// contrast of its colour with what is behind it (a see-through background taken over white,
// the worst case for light text). 4.5:1 at least.
async function CheckContrast(browser, address) {
  const page = await browser.openPage();
  await page.send("Emulation.setDeviceMetricsOverride",
    { width: 844, height: 390, deviceScaleFactor: 2, mobile: true });
  await page.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 5 });
  await page.send("Page.navigate", { url: address });
  if (!(await WaitForQuiet(page, 500, 20000))) Fail("contrast: no menu");
  const texts = async () => page.evaluate(`(() => {
    const Rgba = (text) => (text.match(/[\\d.]+/g) || []).map(Number).concat([1]).slice(0, 4);
    const Over = ([r, g, b, a], [R, G, B]) => [r * a + R * (1 - a), g * a + G * (1 - a), b * a + B * (1 - a)];
    const Luminance = (rgb) => rgb.map((c) => c / 255).map((c) => c <= 0.03928 ? c / 12.92 :
      ((c + 0.055) / 1.055) ** 2.4).reduce((sum, c, i) => sum + c * [0.2126, 0.7152, 0.0722][i], 0);
    const found = [];
    for (const element of document.querySelectorAll("body *")) {
      const own = Array.from(element.childNodes).some((node) => node.nodeType === 3 && node.textContent.trim());
      const box = element.getBoundingClientRect();
      if (!own || element.closest("[hidden], .visually-hidden") || box.width === 0) continue;
      let behind = [255, 255, 255];
      const layers = [];
      for (let at = element; at; at = at.parentElement) layers.push(Rgba(getComputedStyle(at).backgroundColor));
      const opaque = layers.findIndex(([, , , a]) => a === 1);
      if (opaque >= 0) behind = layers[opaque].slice(0, 3);
      for (const layer of layers.slice(0, opaque >= 0 ? opaque : layers.length).reverse()) behind = Over(layer, behind);
      let opacity = 1;
      for (let at = element; at; at = at.parentElement) opacity *= Number(getComputedStyle(at).opacity);
      const colour = Over(Rgba(getComputedStyle(element).color).map((c, i) => i === 3 ? c * opacity : c), behind);
      const [light, dark] = [Luminance(colour), Luminance(behind)].sort((a, b) => b - a);
      found.push([element.id || element.getAttribute("aria-label") || element.tagName,
        (light + 0.05) / (dark + 0.05)]);
    }
    return found;
  })()`);
  const playing = await texts();
  // The loading text as it stood before the first frame, then a failure in its place.
  await page.evaluate("document.getElementById('message').hidden = false");
  const loading = await texts();
  await page.evaluate("Module.onAbort(\"a test's failure\")");
  const failed = await texts();
  for (const [what, ratio] of [...playing, ...loading, ...failed]) {
    if (ratio < 4.5) Fail(`contrast: '${what}' ${ratio.toFixed(2)}:1`);
  }
  // The loading text is its own line in the message, a failure the message's whole text.
  if (playing.length < 12 || !loading.some(([what]) => what === "loading") ||
      !failed.some(([what]) => what === "message")) {
    Fail(`contrast: not every text was looked at: ${JSON.stringify([playing, loading, failed])}`);
  }
  await page.send("Page.close");
}

// The loading text is a status and a failure an alert, for screen readers to announce; the
// canvas is described by a text naming the game, its keys and the touch controls.
async function CheckAnnounced(browser, address) {
  const page = await browser.openPage();
  await page.send("Page.navigate", { url: address });
  await Sleep(50);
  const role = await page.evaluate("document.getElementById('message').getAttribute('role')");
  await WaitForQuiet(page, 500, 20000);
  const [about, failed] = await page.evaluate(`(() => {
    const about = document.getElementById(
      document.getElementById("screen").getAttribute("aria-describedby"))?.textContent ?? "";
    Module.onAbort("a test's failure");
    const message = document.getElementById("message");
    return [about.replace(/\\s+/g, " "), [message.getAttribute("role"), message.hidden]];
  })()`);
  if (role !== "status" || failed[0] !== "alert" || failed[1]) {
    Fail(`announced: loading as '${role}', a failure as '${failed[0]}' (hidden ${failed[1]})`);
  }
  const words = ["PATHLOOM", "keyboard", "arrows", "Enter", "Space", "Escape", "Backspace",
    "Up, Down, Left, Right", "Keyboard", "touch"];
  const missing = words.filter((word) => !about.includes(word));
  if (missing.length > 0) Fail(`the screen reader's text lacks ${missing}: "${about}"`);
  await page.send("Page.close");
}

const server = await Serve(resolve(options.site), 0);
const address = `http://127.0.0.1:${server.address().port}/`;
const browser = await LaunchBrowser(options.chromium);
try {
  await CheckFullscreenFallback(browser, address);
  await CheckContrast(browser, address);
  await CheckAnnounced(browser, address);
} finally {
  await browser.close();
  server.close();
}
Finish("access test");
