// The hall of fame's server under load: verified sessions per second and per core, latency at
// many concurrent clients, and peak memory, for winning sessions of one to three minutes.
//
// node bench/server_load.mjs --server PATH --headless PATH --assets DIR [--cores 0,1]
//   [--clients 50] [--seconds 20] [--rate N] [--database URI] [--out DIR]
//
// It builds winning sessions as a player makes them at the deal's clock (plays lost when the
// countdown ran out, then a play won on a route the bench finds on the dealt board, a name
// typed), each checked with pathloom-headless --entries; starts pathloom-server on the cores
// named (taskset) with a fresh SQLite file (or the database given) and no rate limit; then
//   1. throughput: the clients send sessions as fast as the server answers, each a new session
//      (a name of its own), for the seconds given: sessions verified a second, and per core from
//      the CPU time the server and its replays took (/proc/PID/stat of the process tree,
//      children that ended included);
//   2. latency: the clients send at the total rate given (sessions a second, spread evenly over
//      the clients; default half the throughput measured, a load the server keeps up with):
//      p50, p99 and the longest answer;
// and the server's peak memory (VmHWM), and the most the server and its replays held at once
// (the resident sizes of the process tree, sampled every 20 ms). A measuring tool, not a test.
import { execFileSync, spawn } from "node:child_process";
import {
  closeSync, mkdirSync, mkdtempSync, openSync, readFileSync, readdirSync, rmSync, writeFileSync,
} from "node:fs";
import { Agent, request } from "node:http";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { parseArgs } from "node:util";

import { ParseState } from "../tests/web/replay.mjs";
import { BoardOfState, WinningPlay } from "../tests/web/route.mjs";

const { values: options } = parseArgs({
  options: {
    server: { type: "string" }, headless: { type: "string" }, assets: { type: "string" },
    cores: { type: "string", default: "0,1" }, clients: { type: "string", default: "50" },
    seconds: { type: "string", default: "20" }, rate: { type: "string" },
    database: { type: "string" }, out: { type: "string" },
  },
});
for (const name of ["server", "headless", "assets"]) {
  if (!options[name]) throw new Error(`server_load: --${name} is needed`);
}
const kClients = Number(options.clients);
const kSeconds = Number(options.seconds);
const kBases = 16;                  // different sessions built; the names make every one new
const kDealClock = 27182.818284;    // the server's deal, every day
const work = options.out ? resolve(options.out) : mkdtempSync(join(tmpdir(), "pathloom-load-"));
mkdirSync(work, { recursive: true });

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
  Text(version, extra = []) {
    let at = 0;
    const out = [`clock ${Seconds(kDealClock)}`, `# pathloom ${version}`];
    for (const [time, line] of [...this.lines, ...extra, [this.time, null]]) {
      if (time > at + 1e-9) out.push(`wait ${Seconds(time - at)}`);
      at = Math.max(at, time);
      if (line !== null) out.push(line);
    }
    return out.join("\n") + "\n";
  }
}

function Headless(script, ...args) {
  return execFileSync(resolve(options.headless), ["--data", resolve(options.assets), ...args, "-"],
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

// A winning session of about `length` seconds of game time: plays lost, then a won one after
// some thought, its name typed at the end (NAME_ stands for the characters, filled in later).
function BuildWinningSession(version, length, index) {
  const lost = Math.max(0, Math.round((length - 50) / 40));
  const thought = Math.min(22, Math.max(2, length - 40 * lost - 30));
  // A short session idles in the menu a while first.
  const session = new Session().Wait(lost === 0 ? Math.max(1, length - 51) : 1);
  for (let i = 0; i < lost; ++i) LoseAPlay(StartAPlay(session, i === 0, 0.3));
  for (let lead = 0.3 + 0.037 * index; ; lead += 0.013) {
    const play = StartAPlay(session.Copy(), lost === 0, lead);
    const state = join(work, "probe.state");
    Headless(play.Text(version, [[play.time, `state ${state}`]]));
    const route = WinningPlay(BoardOfState(ParseState(readFileSync(state, "utf8"))));
    if (route === null) continue;
    play.Wait(thought);
    for (const key of route.keys) play.Key(key, 1, 0.25);
    play.Key("x").Wait(1.66 * route.tiles + 1.5).Key("ENTER").Wait(2.5);
    for (let i = 0; i < 8; ++i) play.Key(`NAME${i}`, 1, 0.1);
    play.Key("ENTER").Wait(3);
    return { text: play.Text(version), score: route.score, length: play.time };
  }
}

// The name of session number n: eight letters, a new one for every n.
function NameOf(n) {
  let name = "";
  for (let i = 0; i < 8; ++i, n = Math.floor(n / 26)) name += String.fromCharCode(65 + (n % 26));
  return name;
}

const NamedSession = (base, n) =>
  base.text.replace(/key NAME(\d)\n/g, (_, i) => `key ${NameOf(n)[Number(i)]}\n`);

// pathloom-server on the cores named; resolves to the child and its address. Its standard error
// (a log line a request) goes to server-errors.log in the work folder.
function StartServer(database) {
  const log = openSync(join(work, "server-errors.log"), "a");
  const child = spawn("taskset", ["-c", options.cores, resolve(options.server),
    "--listen", "127.0.0.1:0", "--database", database, "--deal-clock", String(kDealClock),
    "--rate-limit", "0", "--data", resolve(options.assets)],
  { stdio: ["ignore", "pipe", log] });
  closeSync(log);
  return new Promise((done, failed) => {
    let said = "";
    child.stdout.on("data", (chunk) => {
      said += chunk;
      const serving = /serving (http:\/\/\S+?)\/? /.exec(said);
      if (serving) done({ child, address: new URL(serving[1]) });
    });
    child.once("exit", (code) => failed(new Error(`pathloom-server ended (status ${code})`)));
  });
}

// Each client is a player of its own, from an address of its own (127.0.0.2 and up), as the
// server limits the connections of one address.
const agents = Array.from({ length: kClients }, (_, c) => new Agent({
  keepAlive: true, maxSockets: 1, localAddress: `127.0.${Math.floor((c + 2) / 256)}.${(c + 2) % 256}` }));

// Sends one session from a client; resolves to its status and the milliseconds the answer took.
function Send(address, text, client = 0) {
  const agent = agents[client];
  const started = performance.now();
  return new Promise((done) => {
    const sent = request({ host: address.hostname, port: address.port, path: "/api/sessions",
      method: "POST", agent, headers: { "Content-Type": "text/plain" } }, (response) => {
      let body = "";
      response.on("data", (chunk) => { body += chunk; });
      response.on("end", () => done({ status: response.statusCode, body,
        ms: performance.now() - started }));
    });
    sent.on("error", (error) =>
      done({ status: 0, body: String(error), ms: performance.now() - started }));
    sent.end(text);
  });
}

// The sum of valueOf(id) over the process and all its descendants now, each found through the
// children of its threads.
function TreeSum(pid, valueOf) {
  let sum = 0;
  try {
    sum += valueOf(pid);
    for (const task of readdirSync(`/proc/${pid}/task`)) {
      for (const child of readFileSync(`/proc/${pid}/task/${task}/children`, "utf8").split(" ")) {
        if (child.trim() !== "") sum += TreeSum(Number(child), valueOf);
      }
    }
  } catch {
    // The process ended while it was read.
  }
  return sum;
}

// The CPU seconds the process and its descendants took: its own and its ended children's, and
// those of its children still running (the replay worker, whose own count holds its ended
// replays).
function CpuSeconds(pid) {
  const ticks = TreeSum(pid, (id) => {
    const fields = readFileSync(`/proc/${id}/stat`, "utf8").split(") ")[1].split(" ");
    return [11, 12, 13, 14].reduce((sum, i) => sum + Number(fields[i]), 0);
  });
  return ticks / Number(execFileSync("getconf", ["CLK_TCK"], { encoding: "utf8" }));
}

// The resident memory (bytes) of the process and all its descendants now.
const TreeResident = (pid) => TreeSum(pid, (id) => 1024 *
  Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${id}/status`, "utf8"))?.[1] ?? 0));

const Percentile = (sorted, p) =>
  sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];

async function Run() {
  const version = execFileSync(resolve(options.server), ["--version"], { encoding: "utf8" })
    .trim().split(" ").pop();
  const bases = [];
  for (let i = 0; i < kBases; ++i) {
    const base = BuildWinningSession(version, 60 + (118 * i) / (kBases - 1), i);
    const report = Headless(NamedSession(base, 0), "--entries");
    if (!report.startsWith(`entry ${base.score} `)) {
      throw new Error(`session ${i}: the replay reported ${JSON.stringify(report)}`);
    }
    bases.push(base);
    if (options.out) writeFileSync(join(work, `session-${i}.script`), NamedSession(base, 0));
  }
  const lengths = bases.map(({ length }) => length);
  const sizes = bases.map(({ text }) => text.length);
  console.log(`${kBases} winning sessions of ${Math.min(...lengths).toFixed(0)} to ` +
    `${Math.max(...lengths).toFixed(0)} s of game time, ${Math.min(...sizes)} to ` +
    `${Math.max(...sizes)} bytes`);

  const database = options.database ?? join(work, "load.sqlite");
  if (!options.database) {
    for (const suffix of ["", "-wal", "-shm"]) rmSync(`${database}${suffix}`, { force: true });
  }
  const { child, address } = await StartServer(database);
  let peakTree = 0;
  const sampler = setInterval(() => {
    peakTree = Math.max(peakTree, TreeResident(child.pid));
  }, 20);
  // The names start at a random number, so that a database kept from an earlier run (a
  // PostgreSQL one) still sees new sessions only.
  let next = Math.floor(Math.random() * 1e11);
  const NextSession = () => NamedSession(bases[next % kBases], next++);
  try {
    for (let i = 0; i < 20; ++i) await Send(address, NextSession());

    // Throughput: every client sends again as soon as it has its answer.
    const statuses = new Map();
    const saturated = [];
    const cpuBefore = CpuSeconds(child.pid);
    const started = performance.now();
    const until = started + kSeconds * 1000;
    await Promise.all(Array.from({ length: kClients }, async (_, c) => {
      while (performance.now() < until) {
        const { status, ms } = await Send(address, NextSession(), c);
        statuses.set(status, (statuses.get(status) ?? 0) + 1);
        if (status === 200) saturated.push(ms);
      }
    }));
    const wall = (performance.now() - started) / 1000;
    const cpu = CpuSeconds(child.pid) - cpuBefore;
    const verified = statuses.get(200) ?? 0;
    saturated.sort((a, b) => a - b);
    console.log(`Throughput, ${kClients} clients as fast as answered, server on cores ` +
      `${options.cores}: ${(verified / wall).toFixed(0)} sessions/s verified ` +
      `(${verified} in ${wall.toFixed(1)} s), ${(verified / cpu).toFixed(0)} per CPU second ` +
      `(${cpu.toFixed(1)} CPU s, the replays included); ` +
      `p50 ${Percentile(saturated, 0.5).toFixed(0)} ms, ` +
      `p99 ${Percentile(saturated, 0.99).toFixed(0)} ms; ` +
      `answers ${JSON.stringify(Object.fromEntries(statuses))}`);

    // Latency: each client sends at its share of the rate, on a schedule of its own.
    const kRate =
      options.rate ? Number(options.rate) : Math.max(1, Math.round(verified / wall / 2));
    const latencies = [];
    const refused = new Map();
    const interval = (1000 * kClients) / kRate;
    const from = performance.now();
    await Promise.all(Array.from({ length: kClients }, async (_, c) => {
      for (let at = from + (interval * c) / kClients; at < from + kSeconds * 1000; at += interval) {
        const wait = at - performance.now();
        if (wait > 0) await new Promise((done) => setTimeout(done, wait));
        const { status, ms } = await Send(address, NextSession(), c);
        if (status === 200) latencies.push(ms);
        else refused.set(status, (refused.get(status) ?? 0) + 1);
      }
    }));
    latencies.sort((a, b) => a - b);
    console.log(`Latency, ${kClients} clients at ${kRate} sessions/s in all: p50 ` +
      `${Percentile(latencies, 0.5).toFixed(1)} ms, ` +
      `p99 ${Percentile(latencies, 0.99).toFixed(1)} ms, ` +
      `longest ${latencies[latencies.length - 1].toFixed(1)} ms (${latencies.length} answered` +
      `${refused.size > 0 ? `, refused ${JSON.stringify(Object.fromEntries(refused))}` : ""})`);
    const hwm = /VmHWM:\s+(\d+)/.exec(readFileSync(`/proc/${child.pid}/status`, "utf8"))[1];
    console.log(`Peak memory: the server ${(Number(hwm) / 1024).toFixed(1)} MB (VmHWM), ` +
      "the server " +
      `and its replays at once ${(peakTree / 1048576).toFixed(1)} MB`);
  } finally {
    clearInterval(sampler);
    child.kill("SIGTERM");
    for (const agent of agents) agent.destroy();
    if (!options.out) rmSync(work, { recursive: true, force: true });
  }
}

await Run();
