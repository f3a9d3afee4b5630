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
//      (a name and a play of its own), for the seconds given: sessions verified a second, and
//      per core from the CPU time the server and its replays took (/proc/PID/stat of the
//      process tree, children that ended included);
//   2. latency: the clients send at the total rate given (sessions a second, spread evenly over
//      the clients; default half the throughput measured, a load the server keeps up with):
//      p50, p99 and the longest answer;
// and the server's peak memory (VmHWM), and the most the server and its replays held at once
// (the resident sizes of the process tree, sampled every 20 ms). A measuring tool, not a test.
import { spawn } from "node:child_process";
import {
  closeSync, mkdirSync, mkdtempSync, openSync, readFileSync, rmSync, writeFileSync,
} from "node:fs";
import { Agent, request } from "node:http";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { parseArgs } from "node:util";

import { CpuSeconds, TreeResident } from "./process_tree.mjs";
import { BuildWinningSessions, NamedSession } from "../tests/web/winning_sessions.mjs";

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

const Percentile = (sorted, p) =>
  sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];

async function Run() {
  const bases = BuildWinningSessions({ ...options, work }, kDealClock, kBases);
  if (options.out) {
    bases.forEach((base, i) => writeFileSync(join(work, `session-${i}.script`),
      NamedSession(base, 0)));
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
