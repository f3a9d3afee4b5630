// Driving the game's page in Chromium as a player does: keys as a keyboard sends them, clicks on
// the page's buttons, waiting for the canvas to settle, and screenshots of what the page shows.
import { writeFileSync } from "node:fs";
import { join } from "node:path";

export const Sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// A key as Chromium's input pipeline gets it from a keyboard (Alt=1, Ctrl=2 in the protocol's
// modifiers).
export const Key = (key, code, keyCode, text = undefined, modifiers = 0) =>
  ({ key, code, windowsVirtualKeyCode: keyCode, text, modifiers });

// The keys the game is played with, as a keyboard sends them, by the headless runner's names.
export const kGameKeys = {
  ENTER: Key("Enter", "Enter", 13, "\r"), ESC: Key("Escape", "Escape", 27),
  SPACE: Key(" ", "Space", 32, " "), UP: Key("ArrowUp", "ArrowUp", 38),
  DOWN: Key("ArrowDown", "ArrowDown", 40), LEFT: Key("ArrowLeft", "ArrowLeft", 37),
  RIGHT: Key("ArrowRight", "ArrowRight", 39),
};

// Presses and releases one key made by Key.
export async function PressKey(page, { text, ...key }) {
  await page.send("Input.dispatchKeyEvent",
    { type: text ? "keyDown" : "rawKeyDown", text, unmodifiedText: text, ...key });
  await page.send("Input.dispatchKeyEvent", { type: "keyUp", ...key });
  await Sleep(30);
}

// The middle of the page's first element the CSS selector matches, in the page's CSS pixels.
export function ElementCentre(page, selector) {
  return page.evaluate("(({ x, y, width, height }) => [x + width / 2, y + height / 2])(" +
    `document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect())`);
}

// Clicks the middle of the page's element the CSS selector names with the mouse's left button.
export async function ClickElement(page, selector) {
  const [x, y] = await ElementCentre(page, selector);
  for (const type of ["mousePressed", "mouseReleased"]) {
    await page.send("Input.dispatchMouseEvent", { type, x, y, button: "left", clickCount: 1 });
  }
}

// Waits until the canvas has not changed for quietMs (at most limitMs); whether it settled.
export async function WaitForQuiet(page, quietMs, limitMs) {
  const started = Date.now();
  let frames = -1;
  let since = Date.now();
  while (Date.now() - started < limitMs) {
    const now = await page.evaluate(
      "typeof Module === \"undefined\" ? 0 : Module.pathloom.timing.frames");
    if (now !== frames) {
      frames = now;
      since = Date.now();
    } else if (frames > 0 && Date.now() - since >= quietMs) {
      return true;
    }
    await Sleep(50);
  }
  return false;
}

// Saves what the page shows now as folder/NAME.png.
export async function Screenshot(page, folder, name) {
  const { data } = await page.send("Page.captureScreenshot", { format: "png" });
  writeFileSync(join(folder, `${name}.png`), Buffer.from(data, "base64"));
}

// Waits until the expression, evaluated in the page, gives a true value (at most limitMs); its
// last value.
export async function WaitUntil(page, expression, limitMs) {
  let value = await page.evaluate(expression);
  for (const started = Date.now(); !value && Date.now() - started < limitMs; await Sleep(20)) {
    value = await page.evaluate(expression);
  }
  return value;
}
