// The hall of fame grown sideways: verified sessions a second with 1, 2, 4 and 6 pathloom-server
// processes of two cores each (taskset) behind nginx (deploy/nginx/, HTTPS) on one PostgreSQL
// database, against N times one server's figure, with the CPU the database, nginx and the
// clients took.
//
// node bench/server_scaling.mjs --server PATH --headless PATH --assets DIR --cores LIST
//   [--servers 1,2,4,6] [--seconds 10] [--clients-per-server 32]
//
// --cores is the cores this may use ("0-14"): server i takes the (2i+1)th and (2i+2)th of them,
// the largest count of servers takes as many as it needs, and nginx, PostgreSQL and the
// clients share the cores left. Every request is a new winning session (a name and a play of
// its own), so every one is replayed and stored. A measuring tool, not a test.
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { Agent, request } from "node:https";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { parseArgs } from "node:util";

import { BusySeconds, CpuSeconds } from "./process_tree.mjs";
import { StartHallServer, StopServer } from "../tests/web/hall_server.mjs";
import { StartNginx } from "../tests/web/nginx.mjs";
import { StartPostgres } from "../tests/web/postgres_cluster.mjs";
import { MakeCertificates } from "../tests/web/tls.mjs";
import { BuildWinningSessions, NamedSession } from "../tests/web/winning_sessions.mjs";

const { values: options } = parseArgs({
  options: {
    server: { type: "string" }, headless: { type: "string" }, assets: { type: "string" },
    cores: { type: "string" }, servers: { type: "string", default: "1,2,4,6" },
    seconds: { type: "string", default: "10" },
    "clients-per-server": { type: "string", default: "32" },
  },
});
for (const name of ["server", "headless", "assets", "cores"]) {
  if (!options[name]) throw new Error(`server_scaling: --${name} is needed`);
}
const kSeconds = Number(options.seconds);
const kClientsPerServer = Number(options["clients-per-server"]);
const kDealClock = 27182.818284;
const kBases = 16;

// The cores of a list such as "0-3,8,10-11", in order.
const Cores = (list) => list.split(",").flatMap((part) => {
  const [first, last = first] = part.split("-").map(Number);
  return Array.from({ length: last - first + 1 }, (_, i) => first + i);
});

const cores = Cores(options.cores);
const counts = options.servers.split(",").map(Number)
  .filter((count) => 2 * count + 1 <= cores.length);
const most = Math.max(...counts);
const serverCores = (i) => cores.slice(2 * i, 2 * i + 2).join(",");
const others = cores.slice(2 * most).join(",");
const work = mkdtempSync(join(tmpdir(), "pathloom-scaling-"));

// Sends one session through nginx from a client's own agent; resolves to its status.
function Send(address, agent, text) {
  return new Promise((done) => {
    const sent = request(`${address}api/sessions`, { method: "POST", agent,
      headers: { "Content-Type": "text/plain" } }, (response) => {
      response.resume();
      response.on("end", () => done(response.statusCode));
    });
    sent.on("error", () => done(0));
    sent.end(text);
  });
}

// The CPU seconds of the processes whose ids are given, with their descendants.
const CpuOf = (pids) => pids.reduce((sum, pid) => sum + CpuSeconds(pid), 0);

// One run: count servers behind nginx, clients sending as fast as they are answered for the
// seconds given; resolves to its figures.
async function Run(count, postgres, tls, bases, next) {
  const servers = [];
  let nginx = null;
  // Each client is a player of its own, from an address of its own (127.0.0.2 and up), which
  // nginx hands on to the servers: the servers share their work out between addresses.
  const agents = Array.from({ length: count * kClientsPerServer }, (_, c) => new Agent({
    keepAlive: true, maxSockets: 1, ca: readFileSync(tls.ca), localAddress: `127.0.${
      Math.floor((c + 2) / 256)}.${(c + 2) % 256}` }));
  try {
    // A database of its own for each run, so that none meets a table the runs before filled.
    postgres.Query(`CREATE DATABASE scaling_${count}`);
    const database = postgres.UriOf(`scaling_${count}`);
    for (let i = 0; i < count; ++i) {
      servers.push(await StartHallServer(options.server, ["--database", database,
        "--deal-clock", String(kDealClock), "--rate-limit", "0", "--data",
        resolve(options.assets), "--trusted-proxy", "127.0.0.1"], 0,
      ["taskset", "-c", serverCores(i)]));
    }
    nginx = await StartNginx({ folder: join(work, `nginx-${count}`), site: join(work, "site"),
      servers: servers.map(({ port }) => `127.0.0.1:${port}`), tls, workers: 2,
      prefix: ["taskset", "-c", others] });
    for (const agent of agents.slice(0, 4 * count)) await Send(nginx.address, agent, next());
    const statuses = new Map();
    const serverPids = servers.map(({ child }) => child.pid);
    const used = cores.slice(0, 2 * count);
    const before = { servers: CpuOf(serverPids), postgres: CpuOf([postgres.Postmaster()]),
      busy: BusySeconds(used),
      nginx: CpuOf([nginx.child.pid]), clients: process.cpuUsage() };
    const started = performance.now();
    const until = started + kSeconds * 1000;
    await Promise.all(agents.map(async (agent) => {
      while (performance.now() < until) {
        const status = await Send(nginx.address, agent, next());
        statuses.set(status, (statuses.get(status) ?? 0) + 1);
      }
    }));
    const wall = (performance.now() - started) / 1000;
    const clients = process.cpuUsage(before.clients);
    if (statuses.size > 1) {
      const errors = readFileSync(join(work, `nginx-${count}`, "error.log"), "utf8").split("\n");
      console.log(`nginx's errors (${errors.length - 1} lines), the first: ${errors[0]}`);
    }
    return {
      count, wall, verified: statuses.get(200) ?? 0, statuses: Object.fromEntries(statuses),
      servers: CpuOf(serverPids) - before.servers, busy: BusySeconds(used) - before.busy,
      postgres: CpuOf([postgres.Postmaster()]) - before.postgres,
      nginx: CpuOf([nginx.child.pid]) - before.nginx,
      clients: (clients.user + clients.system) / 1e6,
    };
  } finally {
    for (const agent of agents) agent.destroy();
    if (nginx !== null) await nginx.Stop();
    for (const server of servers) await StopServer(server);
  }
}

const tls = MakeCertificates(work);
const postgres = StartPostgres({}, ["taskset", "-c", others]);
try {
  mkdirSync(join(work, "probes"));
  mkdirSync(join(work, "site"));
  const bases = BuildWinningSessions({ headless: options.headless, assets: options.assets,
    work: join(work, "probes") }, kDealClock, kBases);
  let n = Math.floor(Math.random() * 1e11);
  const next = () => NamedSession(bases[n % kBases], n++);
  console.log(`${counts.length} runs of ${kSeconds} s: servers on cores ` +
    `${counts.map((count) => Array.from({ length: count }, (_, i) => serverCores(i)).join(" "))
      .at(-1)}; nginx (2 workers), PostgreSQL and the clients on ${others}`);
  console.log("| Servers (cores) | Sessions verified a second | Against N x one server | " +
    "Servers' CPU (cores) | Their cores busy with any program (cores) | " +
    "Verified per CPU second of the servers | PostgreSQL's CPU " +
    "(cores; ms a session) | nginx's CPU (cores) | Clients' CPU (cores) | Answers |");
  console.log("|---|---|---|---|---|---|---|---|---|---|");
  let one = null;
  for (const count of counts) {
    const run = await Run(count, postgres, tls, bases, next);
    const rate = run.verified / run.wall;
    one ??= rate / count;
    const Cores = (seconds) => (seconds / run.wall).toFixed(2);
    console.log(`| ${count} (${2 * count}) | ${rate.toFixed(0)} | ` +
      `${(rate / (count * one)).toFixed(2)} | ${Cores(run.servers)} | ${Cores(run.busy)} | ` +
      `${(run.verified / run.servers).toFixed(0)} | ${Cores(run.postgres)}; ` +
      `${(1000 * run.postgres / Math.max(1, run.verified)).toFixed(2)} | ${Cores(run.nginx)} | ` +
      `${Cores(run.clients)} | ${JSON.stringify(run.statuses)} |`);
  }
  // The largest run's database: what a session costs on the disk.
  const database = `scaling_${most}`;
  const size = Number(postgres.Query(`SELECT pg_database_size('${database}')`));
  const empty = Number(postgres.Query("SELECT pg_database_size('template1')"));
  const sessions = Number(postgres.Query("SELECT count(*) FROM sessions", database));
  console.log(`The database of ${most} servers: ${sessions} sessions in ` +
    `${((size - empty) / 1048576).toFixed(1)} MB over an empty one's ` +
    `(${((size - empty) / Math.max(1, sessions)).toFixed(0)} bytes a session, its entry and ` +
    "indexes included)");
  const tables = postgres.Query("SELECT relname || ' ' || pg_total_relation_size(relid) FROM " +
    "pg_statio_user_tables ORDER BY 1", database).trim().split("\n").map((line) => {
    const [name, bytes] = line.split(" ");
    return `${name} ${(Number(bytes) / Math.max(1, sessions)).toFixed(0)}`;
  });
  console.log(`Bytes a session by table (indexes included): ${tables.join(", ")}`);
} finally {
  postgres.Stop();
  rmSync(work, { recursive: true, force: true });
}
