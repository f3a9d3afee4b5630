// Driving the game's page in Chromium as a player does: keys as a keyboard sends them, clicks on
// the page's buttons, and waiting for the canvas to settle.

export const Sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// A key as Chromium's input pipeline gets it from a keyboard (Alt=1, Ctrl=2 in the protocol's
// modifiers).
export const Key = (key, code, keyCode, text = undefined, modifiers = 0) =>
  ({ key, code, windowsVirtualKeyCode: keyCode, text, modifiers });

// Presses and releases one key made by Key.
export async function PressKey(page, { text, ...key }) {
  await page.send("Input.dispatchKeyEvent",
    { type: text ? "keyDown" : "rawKeyDown", text, unmodifiedText: text, ...key });
  await page.send("Input.dispatchKeyEvent", { type: "keyUp", ...key });
  await Sleep(30);
}

// Clicks the middle of the page's element of that id with the mouse's left button.
export async function ClickElement(page, id) {
  const [x, y] = await page.evaluate(
    "(({ x, y, width, height }) => [x + width / 2, y + height / 2])(" +
    `document.getElementById(${JSON.stringify(id)}).getBoundingClientRect())`);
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
