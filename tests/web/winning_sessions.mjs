// Winning sessions as a player makes them at a deal's clock, for the load that the server's
// benchmarks and the deployment's test send: plays lost when the countdown ran out, then a play
// won on a route found on the dealt board after some thought, a name typed at the end. Every
// session is checked with pathloom-headless --entries; its name, and a nudge of the time its
// route begins, are filled in when it is sent, so one session makes as many new plays as there
// are numbers (the server keeps one entry a play, and one a name).
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { join, resolve } from "node:path";

import { ParseState } from "./replay.mjs";
import { BoardOfState, WinningPlay } from "./route.mjs";

const Seconds = (value) => value.toFixed(6);

// A session as a timeline: lines at game times, written as a script with waits between.
class Session {
  constructor() {
    this.time = 0;
    this.lines = [];
  }
  Wait(seconds) {
    this.time += seconds;
    return this;
  }
  Key(name, times = 1, gap = 0.05) {
    for (let i = 0; i < times; ++i) this.lines.push([this.time, `key ${name}`]), this.Wait(gap);
    return this;
  }
  Copy() {
    const copy = new Session();
    copy.time = this.time;
    copy.lines = [...this.lines];
    return copy;
  }
  // The script: the clock and version lines a recording starts with, then its lines.
  Text(clock, version, extra = []) {
    let at = 0;
    const out = [`clock ${Seconds(clock)}`, `# pathloom ${version}`];
    for (const [time, line] of [...this.lines, ...extra, [this.time, null]]) {
      if (time > at + 1e-9) out.push(`wait ${Seconds(time - at)}`);
      at = Math.max(at, time);
      if (line !== null) out.push(line);
    }
    return out.join("\n") + "\n";
  }
}

// What pathloom-headless prints for a script given on its standard input.
function Headless(runner, script, ...args) {
  return execFileSync(resolve(runner.headless), ["--data", resolve(runner.assets), ...args, "-"],
    { input: script, encoding: "utf8" });
}

// Through the set-up to a play with a countdown of 30 s; lead is the wait before the last ENTER,
// which picks the board the play deals.
function StartAPlay(session, fromMenu, lead) {
  if (fromMenu) session.Key("ENTER").Wait(0.3);
  session.Key("ENTER").Wait(0.3).Key("ENTER").Wait(0.3).Key("RIGHT", 20).Key("ENTER").Wait(lead);
  return session.Key("ENTER").Wait(0.5);
}

// A play lost when its countdown ran out: the empty cell beside the start tile, then back to
// the scenario list.
function LoseAPlay(session) {
  return session.Key("UP").Key("SPACE").Key("UP").Key("SPACE").Key("LEFT").Key("SPACE")
    .Wait(36).Key("ESC").Wait(0.3);
}

// A winning session of about `length` seconds of game time at the clock: plays lost, then a won
// one after some thought and a nudge (the line "wait NUDGE"), its name typed at the end (NAME0
// to NAME7 stand for the characters).
function BuildWinningSession(runner, clock, version, length, index) {
  const lost = Math.max(0, Math.round((length - 50) / 40));
  const thought = Math.min(22, Math.max(2, length - 40 * lost - 30));
  // A short session idles in the menu a while first.
  const session = new Session().Wait(lost === 0 ? Math.max(1, length - 51) : 1);
  for (let i = 0; i < lost; ++i) LoseAPlay(StartAPlay(session, i === 0, 0.3));
  for (let lead = 0.3 + 0.037 * index; ; lead += 0.013) {
    const play = StartAPlay(session.Copy(), lost === 0, lead);
    const state = join(runner.work, "probe.state");
    Headless(runner, play.Text(clock, version, [[play.time, `state ${state}`]]));
    const route = WinningPlay(BoardOfState(ParseState(readFileSync(state, "utf8"))));
    if (route === null) continue;
    play.Wait(thought).lines.push([play.time, "wait NUDGE"]);
    for (const key of route.keys) play.Key(key, 1, 0.25);
    play.Key("x").Wait(1.66 * route.tiles + 1.5).Key("ENTER").Wait(2.5);
    for (let i = 0; i < 8; ++i) play.Key(`NAME${i}`, 1, 0.1);
    play.Key("ENTER").Wait(3);
    return { text: play.Text(clock, version), score: route.score, length: play.time };
  }
}

// The name of session number n: eight letters, a new one for every n.
export function NameOf(n) {
  let name = "";
  for (let i = 0; i < 8; ++i, n = Math.floor(n / 26)) name += String.fromCharCode(65 + (n % 26));
  return name;
}

// The session of a base played as play number n: its route begun 1 to 100,000 µs later than
// the base's (another play, the board the same), under the name of number n.
export const NamedSession = (base, n) => base.text
  .replace("wait NUDGE\n", `wait ${(((n % 100000) + 1) / 1e6).toFixed(6)}\n`)
  .replace(/key NAME(\d)\n/g, (_, i) => `key ${NameOf(n)[Number(i)]}\n`);

// count winning sessions of 60 to 178 s of game time at the clock, each checked by replaying it
// (runner: { headless, assets, work }, work a folder for the probes); each is { text, score,
// length }, and NamedSession gives it a name.
export function BuildWinningSessions(runner, clock, count) {
  const version = execFileSync(resolve(runner.headless), ["--version"], { encoding: "utf8" })
    .trim().split(" ").pop();
  const bases = [];
  for (let i = 0; i < count; ++i) {
    const base = BuildWinningSession(runner, clock, version,
      60 + (118 * i) / Math.max(1, count - 1), i);
    const report = Headless(runner, NamedSession(base, 0), "--entries");
    if (!report.startsWith(`entry ${base.score} `)) {
      throw new Error(`winning session ${i}: the replay reported ${JSON.stringify(report)}`);
    }
    bases.push(base);
  }
  return bases;
}
