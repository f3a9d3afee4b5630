// What the browser tests share: the page's frames and key log read over DevTools, and those keys
// replayed by pathloom-headless at the same game times, its screens compared with the page's.
import { execFileSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";

import { DecodePng, DifferentPixels } from "./png.mjs";

// The start clock the page (its ?clock=) and the runner share: just after a timer tick, so that
// the few milliseconds the browser spends starting up fall in the same tick as the headless
// runner's instant.
export const kStartClock = 43200.037367;

// Below the "SCORE >>" label a play leaves its score drawn as the last tenth-second tick of the
// clock coloured and bobbed it: the screens after a play are compared everywhere else.
export const kLiveScore = { left: 215, top: 166, right: 319, bottom: 199 };

// The 320x200 frame the page drew, as PNG bytes, and the game clock it was read at.
export async function ReadFrame(page) {
  const [clock, url] = await page.evaluate(
    "[Module.pathloom.clock(), Module.pathloom.frameCanvas.toDataURL('image/png')]");
  return { clock, png: Buffer.from(url.slice(url.indexOf(",") + 1), "base64") };
}

// The headless runner's script from the start clock: the browser's keys at the game times they
// reached the game (by the game's own name for a named key, as the page's key log gives it), and
// each of lines ({ time, line }: a shot, a state) at its time.
export function HeadlessScript(startClock, keyLog, lines) {
  const events = [
    ...keyLog.map(([time, text, name]) => ({ time, line: `key ${name ?? text}` })),
    ...lines,
  ].sort((a, b) => a.time - b.time);
  let at = Math.round(startClock * 1e6);
  const script = [];
  for (const { time, line } of events) {
    const micros = Math.round(time * 1e6);
    if (micros > at) script.push(`wait ${((micros - at) / 1e6).toFixed(6)}`);
    at = Math.max(at, micros);
    script.push(line);
  }
  script.push("wait 3");
  return script.join("\n") + "\n";
}

// Runs pathloom-headless on script (kept as file) from the start clock; its standard output.
export function RunHeadless({ headless, assets }, startClock, script, file, more = []) {
  writeFileSync(file, script);
  return execFileSync(resolve(headless),
    ["--clock", String(startClock), "--data", resolve(assets), file, ...more],
    { encoding: "utf8" });
}

// How many pixels of the screen shot name (browser-NAME.png, headless-NAME.png in folder)
// differ between the page and the runner, outside except.
export function ScreenDifference(folder, name, except = undefined) {
  const read = (who) => DecodePng(readFileSync(join(folder, `${who}-${name}.png`)));
  return DifferentPixels(read("browser"), read("headless"), except);
}

// The Name value lines of a state file the runner wrote, as an object (the names of the Board
// and Top lines take their number: "Board 3", "Top 1").
export function ReadState(file) {
  return ParseState(readFileSync(file, "utf8"));
}

// The fields of a state dump's text.
export function ParseState(text) {
  const state = {};
  for (const line of text.split("\n").filter(Boolean)) {
    const words = line.split(" ");
    const nameWords = words[0] === "Board" || words[0] === "Top" ? 2 : 1;
    state[words.slice(0, nameWords).join(" ")] = words.slice(nameWords).join(" ");
  }
  return state;
}
