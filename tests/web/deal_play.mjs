// Playing the hall of fame's deal on its page as a player does, for the browser tests: the
// panel's state, a play started at a time whose dealt board has a route made by turning tiles
// (found by replaying the page's own recording with pathloom-headless), won, and a name
// entered; the send is the test's.
import { execFile } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { promisify } from "node:util";

import { Key, kGameKeys, PressKey, Sleep } from "./page_input.mjs";
import { ParseState } from "./replay.mjs";
import { BoardOfState, WinningPlay } from "./route.mjs";

// Plays started until one board has a route made by turning tiles.
export const kAttempts = 12;
const kParallel = 4;   // replays run at once

const RunFile = promisify(execFile);

// The session the page's game has recorded so far, read from the game's own files (the file
// the game names to the page, kSessionFile of web_main.cpp).
export const kSession = "Module.FS.readFile('/tmp/session.script', { encoding: 'utf8' })";

// A printable character as a keyboard layout types it: the event's key is the character.
const Character = (character) => Key(character, "", character.charCodeAt(0), character);

export async function Press(page, ...names) {
  for (const name of names) await PressKey(page, kGameKeys[name] ?? Character(name));
}


// The hall of fame's part of the page: whether its panel shows, its lines, the table's rows and
// the send button.
export const kPanelState = `(() => {
  const panel = document.getElementById("hall-of-fame");
  const button = document.getElementById("hall-of-fame-send");
  const table = document.getElementById("hall-of-fame-table");
  return {
    shown: panel !== null && !panel.hidden,
    deal: document.getElementById("hall-of-fame-deal")?.textContent ?? null,
    status: document.getElementById("hall-of-fame-status")?.textContent ?? "",
    offline: document.getElementById("hall-of-fame-offline") !== null,
    send: button !== null && !button.hidden ? button.textContent : null,
    share: document.getElementById("share")?.hidden === false,
    note: document.getElementById("share-note")?.hidden === false ?
      document.getElementById("share-note").textContent : null,
    rows: table === null ? []
      : [...table.rows].map((row) => [...row.cells].map((cell) => cell.textContent)),
    markup: table === null ? "" : table.innerHTML,
    focus: document.activeElement?.id ?? null,
  };
})()`;

// Waits until the panel's state passes the check (at most limitMs); the last state seen.
export async function WaitForPanel(page, check, limitMs) {
  const started = Date.now();
  let state = await page.evaluate(kPanelState);
  while (!check(state) && Date.now() - started < limitMs) {
    await Sleep(100);
    state = await page.evaluate(kPanelState);
  }
  return state;
}

// The game's state at the end of the session recorded so far and half a second more, from
// pathloom-headless replaying it: the recording is exact, so this is the page's game.
async function StateOfSession(play, session, name) {
  const script = join(play.out, `${name}.script`);
  const stateFile = join(play.out, `${name}.state`);
  writeFileSync(script, `${session}wait 0.5\nstate ${stateFile}\n`);
  await RunFile(resolve(play.headless), ["--data", resolve(play.assets), script]);
  return readFileSync(stateFile, "utf8");
}

// The game time a recording has reached: its waits added up (seconds after its start).
const RecordedTime = (session) => session.split("\n").map((line) => /^wait (\S+)$/.exec(line))
  .reduce((sum, wait) => sum + (wait ? Number(wait[1]) : 0), 0);

// On the set-up's last screen, presses the ENTER that starts the play at a game time whose board
// has a route made by turning tiles. The board is dealt from the clock's tick when the play
// starts, so the recording, replayed with that ENTER at each of many times a little ahead,
// shows which times deal such a board; the key goes in the middle of the longest stretch of
// them. Without one, or when the probing took too long, the key goes at once.
async function StartAtARoute(page, play) {
  const kStep = 0.011;
  const kProbes = 200;
  const kLead = 4;  // seconds ahead of now that the probed stretch begins
  const session = await page.evaluate(kSession);
  const recorded = RecordedTime(session);
  const now = await page.evaluate("Module.pathloom.clock()") - play.dealClock;
  const first = now + kLead;
  const routes = [];
  for (let i = 0; i < kProbes; i += kParallel) {
    routes.push(...await Promise.all(Array.from({ length: kParallel }, async (_, j) => {
      const wait = (first + (i + j) * kStep - recorded).toFixed(6);
      const state = await StateOfSession(play,
        `${session}wait ${wait}\nkey ENTER\n`, `probe-${j}`);
      return WinningPlay(BoardOfState(ParseState(state))) !== null;
    })));
  }
  let best = { start: 0, length: 0 };
  for (let i = 0, start = 0; i <= routes.length; ++i) {
    if (i < routes.length && routes[i]) continue;
    if (i - start > best.length) best = { start, length: i - start };
    start = i + 1;
  }
  const target = first + (best.start + best.length / 2) * kStep;
  for (let left; best.length >= 5 && (left = target - (await page.evaluate(
    "Module.pathloom.clock()") - play.dealClock)) > 0.002;) {
    await Sleep(Math.max(1, Math.min(100, (left - 0.002) * 1000)));
  }
  await Press(page, "ENTER");
}

// From the menu, or from the scenario list with fromMenu false, to a play with a countdown of
// 30 seconds (the setting stops at 30).
async function StartAPlay(page, fromMenu, play) {
  if (fromMenu) await Press(page, "ENTER");
  await Sleep(300);
  await Press(page, "ENTER");
  await Sleep(300);
  await Press(page, "ENTER");
  await Sleep(300);
  for (let i = 0; i < 20; ++i) await Press(page, "RIGHT");
  await Press(page, "ENTER");
  await Sleep(300);
  await StartAtARoute(page, play);
  await Sleep(1000);
}

// From the menu, or from the scenario list with fromMenu false, plays until a dealt board has
// a route made by turning tiles, then wins it and enters the name; the score the walk earns, or
// null when no board of the attempts had a route. play: { headless, assets, out (a folder for
// the probes' scripts), dealClock, name }.
export async function WinAPlay(page, fromMenu, play) {
  await StartAPlay(page, fromMenu, play);
  for (let attempt = 1; attempt <= kAttempts; ++attempt) {
    const session = await page.evaluate(kSession);
    const state = await StateOfSession(play, session, `board-${attempt}`);
    const route = WinningPlay(BoardOfState(ParseState(state)));
    if (route !== null) {
      await Press(page, ...route.keys, "x");
      await Sleep(1660 * route.tiles + 2000);
      await Press(page, "ENTER");
      await Sleep(2500);
      await Press(page, ...play.name, "ENTER");
      return route.score;
    }
    // The empty cell brought beside the start tile: the walk is lost after its first tile.
    await Press(page, "UP", "SPACE", "UP", "SPACE", "LEFT", "SPACE", "x");
    await Sleep(5000);
    await Press(page, "ESC");
    await StartAPlay(page, false, play);
  }
  return null;
}
