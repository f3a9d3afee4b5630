// What the browser tests read of the game's page: its frames, and when they settle.

// Resolves after ms milliseconds.
export const Sleep = (ms) => new Promise((done) => setTimeout(done, ms));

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

// The 320x200 frame the page drew, as PNG bytes, and the game clock it was read at.
export async function ReadFrame(page) {
  const [clock, url] = await page.evaluate(
    "[Module.pathloom.clock(), Module.pathloom.frameCanvas.toDataURL('image/png')]");
  return { clock, png: Buffer.from(url.slice(url.indexOf(",") + 1), "base64") };
}
