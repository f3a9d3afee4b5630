// The hall of fame's replays shared between addresses: how long a player's win waits while
// another address floods the server with costly sessions.
//
// node bench/replay_sharing.mjs --server PATH [--reference PATH] [--cores 0,1] [--seconds 20]
//   [--attackers 4] [--visits 6500]
//
// The costly session is the costliest legal one found: from the title, the About screen opened
// and closed `visits` times half a second apart (two hours of game time, up to 256 KB), each
// sent one a new variant (its last wait a microsecond longer), so that none is a resend. The
// player's session is bench/sessions/won-65s.script with a name of its own each time (a new
// session, replayed). For each server (the one given and, with --reference, the build before):
// the server runs on the cores named (taskset) on a fresh SQLite file with no session limit;
// the player alone sends a win every 100 ms from 127.0.0.2, then again while `attackers`
// clients on 127.0.0.1 send costly sessions as fast as they are answered: the player's p50,
// p99 and longest answer, and the attackers' sessions answered and refused. The server given
// runs twice: with --replay-seconds 10 (the replay CPU budget of an address, its default with a
// session limit) and without (the fair turns alone). A measuring tool, not a test.
import { spawn } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { Agent, request } from "node:http";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";

const { values: options } = parseArgs({
  options: {
    server: { type: "string" }, reference: { type: "string" },
    cores: { type: "string", default: "0,1" }, seconds: { type: "string", default: "20" },
    attackers: { type: "string", default: "4" }, visits: { type: "string", default: "6500" },
  },
});
if (!options.server) throw new Error("replay_sharing: --server is needed");
const kSeconds = Number(options.seconds);
const kAttackers = Number(options.attackers);
const kVisits = Number(options.visits);
const kPlayerPause = 100;  // ms between the player's sessions
const here = dirname(fileURLToPath(import.meta.url));
const won = readFileSync(join(here, "sessions", "won-65s.script"), "utf8");
const kClock = won.match(/^clock (\S+)/)[1];

// The won session under the n-th name: its last three letters changed.
function WonSession(n) {
  const letters = [0, 1, 2].map((i) => String.fromCharCode(65 + (Math.floor(n / 26 ** i) % 26)));
  let text = won;
  for (const letter of letters) {
    const at = text.lastIndexOf("key A\n");
    text = text.slice(0, at) + `key ${letter}\n` + text.slice(at + 6);
  }
  return text;
}

// The costly session's n-th variant.
function CostlySession(n) {
  const visit = "key ENTER\nwait 0.5\nkey SPACE\nwait 0.5\n";
  return `clock ${kClock}\n# pathloom 1.0\nwait 2\nkey DOWN\nwait 0.5\n` + visit.repeat(kVisits) +
         `wait ${(1 + n / 1e6).toFixed(6)}\n`;
}

// Posts a session from the local address; resolves with the status and milliseconds taken.
function Post(port, agent, body) {
  const start = process.hrtime.bigint();
  return new Promise((resolve) => {
    const req = request({ port, host: "127.0.0.1", method: "POST", path: "/api/sessions", agent,
                          headers: { "Content-Type": "text/plain" } }, (res) => {
      res.resume();
      res.on("end", () => resolve({ status: res.statusCode,
                                    ms: Number(process.hrtime.bigint() - start) / 1e6 }));
    });
    req.on("error", () => resolve({ status: 0, ms: Number(process.hrtime.bigint() - start) / 1e6 }));
    req.end(body);
  });
}

// Starts the server on the cores; resolves with its process and port.
function StartServer(program, folder, extra) {
  const child = spawn("taskset", ["-c", options.cores, program, "--listen", "127.0.0.1:0",
                                   "--data", join(here, "..", "assets"), "--deal-clock", kClock,
                                   "--rate-limit", "0", ...extra],
                      { cwd: folder, stdio: ["ignore", "pipe", "inherit"] });
  return new Promise((resolve, reject) => {
    let out = "";
    child.stdout.on("data", (data) => {
      out += data;
      const port = out.match(/http:\/\/127\.0\.0\.1:(\d+)\//);
      if (port) resolve({ child, port: Number(port[1]) });
    });
    child.on("exit", () => reject(new Error(`${program} ended: ${out}`)));
  });
}

const Percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * p))];

// The player's answers for the seconds, one session at a time, kPlayerPause apart.
async function Player(port, first, until) {
  const agent = new Agent({ keepAlive: true, localAddress: "127.0.0.2" });
  const times = [];
  for (let n = first; Date.now() < until; ++n) {
    const { status, ms } = await Post(port, agent, WonSession(n));
    if (status !== 200) throw new Error(`the player's session was answered ${status}`);
    times.push(ms);
    await new Promise((resolve) => setTimeout(resolve, kPlayerPause));
  }
  agent.destroy();
  return times.sort((a, b) => a - b);
}

// One attacker: costly sessions as fast as answered until the end; counts answers by status.
async function Attacker(port, index, until, counts) {
  const agent = new Agent({ keepAlive: true, localAddress: "127.0.0.1" });
  for (let n = index; Date.now() < until; n += kAttackers) {
    const { status } = await Post(port, agent, CostlySession(n));
    counts[status] = (counts[status] ?? 0) + 1;
    if (status === 429) await new Promise((resolve) => setTimeout(resolve, 50));
  }
  agent.destroy();
}

function Figures(times) {
  return `p50 ${Percentile(times, 0.5).toFixed(1)} ms, p99 ${Percentile(times, 0.99).toFixed(1)} ms, ` +
         `longest ${times[times.length - 1].toFixed(1)} ms (${times.length} wins)`;
}

async function Measure(label, program, extra) {
  const folder = mkdtempSync(join(tmpdir(), "pathloom-sharing-"));
  const { child, port } = await StartServer(program, folder, extra);
  try {
    const alone = await Player(port, 0, Date.now() + kSeconds * 250);
    const counts = {};
    const until = Date.now() + kSeconds * 1000;
    const attackers = [];
    for (let i = 0; i < kAttackers; ++i) attackers.push(Attacker(port, i, until, counts));
    await new Promise((resolve) => setTimeout(resolve, 500));  // the flood under way
    const attacked = await Player(port, 100000, until);
    await Promise.all(attackers);
    console.log(`${label}\n  the player alone:  ${Figures(alone)}\n` +
                `  under the flood:   ${Figures(attacked)}\n` +
                `  the flood's answers: ${JSON.stringify(counts)}`);
  } finally {
    child.kill("SIGTERM");
    await new Promise((resolve) => child.on("exit", resolve));
    rmSync(folder, { recursive: true, force: true });
  }
}

console.log(`${kAttackers} clients on 127.0.0.1 sending costly sessions (${kVisits} visits of the About ` +
            `screen, ${(CostlySession(0).length / 1024).toFixed(0)} KB), a player on 127.0.0.2, the server on ` +
            `cores ${options.cores}, ${kSeconds} s each`);
if (options.reference) await Measure("the build before", options.reference, []);
await Measure("this build, --replay-seconds 10 (an address's replay CPU budget)", options.server,
              ["--replay-seconds", "10"]);
await Measure("this build, no replay CPU budget (the fair turns alone)", options.server, []);
