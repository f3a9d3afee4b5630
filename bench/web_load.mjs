// The browser version's loading figures: the first frame on an emulated slow phone link (and
// with the CPU slowed too), the bytes a first and a repeat visit transfer, and Lighthouse's
// scores of its default mobile run. A measurement, not a test: it prints figures and passes.
//
// node bench/web_load.mjs --site DIR [--server PATH] [--chromium PATH] [--port N] [--runs N]
//                          [--lighthouse]
//   --site DIR     the built page (build/web/), served here by scripts/static_server.mjs
//   --server PATH  served by this pathloom-server (--web DIR, a database in a scratch folder)
//                  instead, through a relay here that counts the bytes it sends: the page as
//                  the hall of fame serves it
//   --port N       serve on 127.0.0.1:N (default 0: a free port)
//   --runs N       cold loads per link setting, and Lighthouse runs (default 3); figures are
//                  their range
//   --lighthouse   also run npm's lighthouse@12.2.3 (through npx) against the page
import { spawn } from "node:child_process";
import { connect, createServer } from "node:net";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { parseArgs } from "node:util";

import { Serve } from "../scripts/static_server.mjs";
import { LaunchBrowser } from "../tests/web/devtools.mjs";
import { Sleep } from "../tests/web/page_input.mjs";

const { values: options } = parseArgs({
  options: {
    site: { type: "string" }, chromium: { type: "string", default: "/usr/bin/chromium" },
    port: { type: "string", default: "0" }, runs: { type: "string", default: "3" },
    lighthouse: { type: "boolean", default: false }, server: { type: "string" },
  },
});
if (!options.site) throw new Error("web_load: --site is needed");

// The phone link of the figures: 1.6 Mbit/s down, 750 kbit/s up, 150 ms each way's latency.
const kSlowLink = { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8,
  uploadThroughput: 750e3 / 8 };

// Counts every byte the server writes (headers included), over all its connections.
function CountBytes(server) {
  const sockets = new Set();
  server.on("connection", (socket) => sockets.add(socket));
  let base = 0;
  const written = () => [...sockets].reduce((sum, socket) => sum + socket.bytesWritten, 0);
  return { reset: () => { base = written(); }, read: () => written() - base };
}

// Starts pathloom-server on the site with a scratch database; resolves to its process, port and
// folder once it serves.
async function StartHallServer(site) {
  const folder = mkdtempSync(join(tmpdir(), "pathloom-web-load-"));
  const child = spawn(resolve(options.server), ["--listen", "127.0.0.1:0", "--web", site,
    "--database", join(folder, "hall.sqlite"), "--rate-limit", "0"],
  { stdio: ["ignore", "pipe", "ignore"] });
  let banner = "";
  for await (const chunk of child.stdout) {
    banner += chunk;
    const port = /127\.0\.0\.1:(\d+)\//.exec(banner);
    if (port) return { child, port: Number(port[1]), folder };
  }
  throw new Error("web_load: pathloom-server did not start");
}

// A relay on 127.0.0.1:port to the server's port, so that the bytes it sends can be counted as
// the static server's are; it looks like a node:net server to CountBytes and to the end.
function Relay(port, target) {
  const relay = createServer((socket) => {
    const upstream = connect(target, "127.0.0.1");
    socket.pipe(upstream);
    upstream.pipe(socket);
    const end = () => { socket.destroy(); upstream.destroy(); };
    socket.on("error", end).on("close", end);
    upstream.on("error", end).on("close", end);
  });
  return new Promise((done) => relay.listen(port, "127.0.0.1", () => done(relay)));
}

// Waits for the game's first frame on the canvas; its time after navigation start, in ms.
async function FirstFrame(page, limitMs = 60000) {
  for (const started = Date.now(); Date.now() - started < limitMs; await Sleep(25)) {
    const at = await page.evaluate(
      "typeof Module === 'object' && Module.pathloom ? Module.pathloom.timing.firstFrameAt : null");
    if (at !== null) return at;
  }
  throw new Error("web_load: no frame within a minute");
}

// Waits until the page's service worker (when it has one) is active; whether there is one.
async function ServiceWorkerActive(page) {
  for (let i = 0; i < 200; ++i) {
    const state = await page.evaluate("navigator.serviceWorker ? " +
      "navigator.serviceWorker.getRegistration().then((r) => r ? (r.active ? " +
      "r.active.state : 'installing') : 'none') : 'none'");
    if (state === "activated") return true;
    if (state === "none" && i >= 40) return false;
    await Sleep(100);
  }
  return false;
}

// One cold visit in a fresh browser on the slow link (CPU slowed by cpuRate), then a repeat
// visit in the same browser once its service worker (if any) has settled, then one past it.
async function Visit(address, counter, cpuRate) {
  const browser = await LaunchBrowser(options.chromium);
  try {
    const page = await browser.openPage();
    for (const domain of ["Page", "Runtime", "Network"]) await page.send(`${domain}.enable`);
    await page.send("Network.emulateNetworkConditions", kSlowLink);
    await page.send("Emulation.setCPUThrottlingRate", { rate: cpuRate });
    counter.reset();
    await page.send("Page.navigate", { url: address });
    const first = await FirstFrame(page);
    await Sleep(1500);
    const worker = await ServiceWorkerActive(page);
    const firstBytes = counter.read();
    counter.reset();
    await page.send("Page.navigate", { url: address });
    const repeat = await FirstFrame(page);
    await Sleep(1500);
    const repeatBytes = counter.read();
    // Once more past the service worker: what the HTTP caching alone saves.
    await page.send("Network.setBypassServiceWorker", { bypass: true });
    counter.reset();
    await page.send("Page.navigate", { url: address });
    await FirstFrame(page);
    await Sleep(1500);
    return { first, firstBytes, repeat, repeatBytes, worker, httpBytes: counter.read() };
  } finally {
    await browser.close();
  }
}

// "low to high" of values, or the one value they all have.
const Range = (values, digits = 0) => {
  const low = Math.min(...values).toFixed(digits);
  const high = Math.max(...values).toFixed(digits);
  return low === high ? low : `${low} to ${high}`;
};

// Lighthouse's default run (mobile, simulated throttling) with Debian's Chromium; it runs beside
// this process, whose server it loads the page from. Resolves to its report's categories and
// audits.
async function Lighthouse(address) {
  const folder = mkdtempSync(join(tmpdir(), "pathloom-lighthouse-"));
  try {
    const report = join(folder, "report.json");
    const run = spawn("npx", ["--yes", "lighthouse@12.2.3", address, "--output=json",
      `--output-path=${report}`, "--quiet",
      "--only-categories=performance,accessibility,best-practices,seo",
      "--chrome-flags=--headless=new --no-sandbox --disable-gpu --disable-dev-shm-usage"],
    { env: { ...process.env, CHROME_PATH: options.chromium }, stdio: ["ignore", "ignore", "pipe"] });
    let errors = "";
    run.stderr.on("data", (chunk) => { errors += chunk; });
    const status = await new Promise((done) => run.once("exit", done));
    if (status !== 0) throw new Error(`lighthouse failed:\n${errors}`);
    return JSON.parse(readFileSync(report, "utf8"));
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// The figures of several Lighthouse reports: each score's range, the layout shift and time to
// interactive, and every audit below full marks in any of them.
function LighthouseFigures(reports) {
  const scores = Object.entries(reports[0].categories).map(([id, { title }]) =>
    `${title} ${Range(reports.map(({ categories }) => 100 * categories[id].score))}`);
  const failing = new Set(reports.flatMap(({ audits }) => Object.values(audits)
    .filter(({ score, scoreDisplayMode }) => score !== null && score < 1 &&
      scoreDisplayMode !== "informative" && scoreDisplayMode !== "manual")
    .map(({ id }) => id)));
  const Values = (id) => reports.map(({ audits }) => audits[id].displayValue).join(" / ");
  return [
    ["Lighthouse", scores.join(", ")],
    ["Lighthouse layout shift; time to interactive; total blocking time; largest paint",
      [Values("cumulative-layout-shift"), Values("interactive"), Values("total-blocking-time"),
        Values("largest-contentful-paint")].join("; ")],
    ["Lighthouse audits below full marks", [...failing].join(", ") || "none"],
  ];
}

const hall = options.server ? await StartHallServer(resolve(options.site)) : null;
const server = hall ? await Relay(Number(options.port), hall.port)
  : await Serve(resolve(options.site), Number(options.port));
const address = `http://127.0.0.1:${server.address().port}/`;
const counter = CountBytes(server);
const figures = [];
try {
  for (const cpuRate of [1, 4]) {
    const visits = [];
    for (let run = 0; run < Number(options.runs); ++run) {
      visits.push(await Visit(address, counter, cpuRate));
    }
    const link = `1.6 Mbit/s, 150 ms${cpuRate > 1 ? `, CPU slowed ${cpuRate}x` : ""}`;
    figures.push([`First frame, first visit (${link})`,
      `${Range(visits.map((v) => v.first))} ms`]);
    figures.push([`First frame, repeat visit (${link})`,
      `${Range(visits.map((v) => v.repeat))} ms`]);
    if (cpuRate === 1) {
      figures.push(["Bytes sent for a first visit", `${Range(visits.map((v) => v.firstBytes /
        1024), 1)} KB`]);
      figures.push([`Bytes sent for a repeat visit (${visits[0].worker ? "" : "no "}service ` +
        "worker)", `${Range(visits.map((v) => v.repeatBytes / 1024), 1)} KB`]);
      figures.push(["Bytes sent for a repeat visit past the service worker (HTTP caching alone)",
        `${Range(visits.map((v) => v.httpBytes / 1024), 1)} KB`]);
    }
  }
  if (options.lighthouse) {
    const reports = [];
    for (let run = 0; run < Number(options.runs); ++run) reports.push(await Lighthouse(address));
    figures.push(...LighthouseFigures(reports));
  }
} finally {
  server.close();
  if (hall) {
    hall.child.kill("SIGKILL");
    rmSync(hall.folder, { recursive: true, force: true });
  } else {
    server.closeAllConnections();
  }
}
for (const [what, value] of figures) console.log(`${what}: ${value}`);
