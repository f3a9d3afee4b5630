// The hall of fame deployed behind nginx as deploy/nginx/ describes it: HTTPS with a certificate
// of the test's own authority, HTTP/2, the browser build's files served by nginx with their
// precompressed copies, validators, caching and types, and /api/ passed to two pathloom-server
// processes on one PostgreSQL database. The page plays the deal over https in Chromium and its
// win is in both servers' tables; a server killed under load loses nothing acknowledged, every
// request it held going on to the other; the page's send goes through with that server dead;
// and the rate limit counts each player's own address, which nginx hands on.
//
// node tests/web/nginx_test.mjs --site DIR --server PATH --headless PATH --assets DIR
//   --chromium PATH --out DIR
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { Agent, request } from "node:https";
import { connect } from "node:http2";
import { join, resolve } from "node:path";

import { WaitForPanel, WinAPlay } from "./deal_play.mjs";
import { LaunchBrowser } from "./devtools.mjs";
import { StartHallServer, StopServer } from "./hall_server.mjs";
import { StartNginx } from "./nginx.mjs";
import { ClickElement, Screenshot, Sleep, WaitForQuiet } from "./page_input.mjs";
import { StartPostgres } from "./postgres_cluster.mjs";
import { Fail, Finish, TestOptions } from "./test_run.mjs";
import { MakeCertificates } from "./tls.mjs";
import { BuildWinningSessions, NameOf, NamedSession } from "./winning_sessions.mjs";

const options = TestOptions("nginx_test", ["site", "server", "headless", "assets", "out"]);
const out = resolve(options.out);
const site = resolve(options.site);
rmSync(out, { recursive: true, force: true });
mkdirSync(out, { recursive: true });

const kDealClock = 51234.567891;
const kName = "Grace";
const kLoadClients = 12;
const kLoadMs = 6000;      // the load's length; the first server is killed a third of the way in
const kRateLimit = 2;      // sessions an address may send at once, in the rate limit's check
// The servers' standard error: a log line a request.
const kServerLog = join(out, "server-errors.txt");

// GET or POST over HTTPS/1.1 to nginx, trusting the test's authority, from a local address of
// the loopback; resolves to { status, headers, body } (status 0 and the error when it failed).
function Https(tls, url, { method = "GET", body, from = "127.0.0.1", agent, headers = {} } = {}) {
  return new Promise((done) => {
    const sent = request(url, { method, ca: readFileSync(tls.ca), localAddress: from, agent,
      headers }, (response) => {
      const chunks = [];
      response.on("data", (chunk) => chunks.push(chunk));
      response.on("end", () => done({ status: response.statusCode, headers: response.headers,
        body: Buffer.concat(chunks) }));
    });
    sent.on("error", (error) => done({ status: 0, headers: {}, body: Buffer.from(String(error)) }));
    sent.setTimeout(30000, () => sent.destroy(new Error("no answer within 30 s")));
    sent.end(body);
  });
}

// One GET over HTTP/2 on the session; resolves to { status, headers, body }.
function Http2Get(session, path, headers) {
  return new Promise((done, failed) => {
    const stream = session.request({ ":path": path, ...headers });
    const chunks = [];
    let answer = {};
    stream.on("response", (received) => { answer = received; });
    stream.on("data", (chunk) => chunks.push(chunk));
    stream.on("end", () => done({ status: answer[":status"], headers: answer,
      body: Buffer.concat(chunks) }));
    stream.on("error", failed);
    stream.setTimeout(10000, () => stream.destroy(new Error(`${path}: no answer within 10 s`)));
  });
}

// The served file of the build whose name matches the pattern.
const BuildFile = (pattern) => readdirSync(site).find((name) => pattern.test(name));

// nginx's answers for the build's files over HTTP/2: the precompressed copy a browser accepts,
// sent as it is, with its type, Vary, an ETag that gives 304, the caching its name calls for,
// and the hall of fame's mark; a name beginning with a dot is never served.
async function CheckFiles(nginx, tls) {
  const session = connect(nginx.address, { ca: readFileSync(tls.ca) });
  try {
    const kImmutable = "public, max-age=31536000, immutable";
    const cases = [
      ["/", "index.html", "text/html; charset=utf-8", "no-cache", "br, gzip", "br"],
      [`/${BuildFile(/^pathloom\.[0-9a-f]{16}\.wasm$/)}`, null, "application/wasm", kImmutable,
        "br", "br"],
      [`/${BuildFile(/^pathloom\.[0-9a-f]{16}\.data$/)}`, null, "application/octet-stream",
        kImmutable, "gzip", "gzip"],
      [`/${BuildFile(/^loader\.[0-9a-f]{16}\.js$/)}`, null,
        "application/javascript; charset=utf-8", kImmutable, "", null],
      [`/${BuildFile(/^hall_of_fame\.[0-9a-f]{16}\.css$/)}`, null, "text/css; charset=utf-8",
        kImmutable, "br", "br"],
      ["/sw.js", null, "application/javascript; charset=utf-8", "no-cache", "gzip, br", "br"],
      ["/manifest.webmanifest", null, "application/manifest+json; charset=utf-8", "no-cache",
        "br", "br"],
      ["/icon-192.png", null, "image/png", "no-cache", "br, gzip", null],
    ];
    for (const [path, file, type, caching, accepted, coding] of cases) {
      const name = file ?? path.slice(1);
      const answer = await Http2Get(session, path, { "accept-encoding": accepted });
      const expected = readFileSync(join(site, coding ? `${name}.${coding === "br" ? "br" :
        "gz"}` : name));
      const { headers } = answer;
      const again = await Http2Get(session, path,
        { "accept-encoding": accepted, "if-none-match": headers.etag ?? "" });
      const problems = [
        answer.status !== 200 && `status ${answer.status}`,
        headers["content-type"] !== type && `type ${headers["content-type"]}`,
        headers["cache-control"] !== caching && `caching ${headers["cache-control"]}`,
        (headers["content-encoding"] ?? null) !== coding &&
          `encoding ${headers["content-encoding"]}`,
        !answer.body.equals(expected) && `a body of ${answer.body.length} bytes, not the ` +
          `${expected.length} of its file`,
        coding && headers.vary !== "Accept-Encoding" && `Vary ${headers.vary}`,
        headers["x-pathloom-hall-of-fame"] !== "1" && "no hall of fame mark",
        !/^"[^"]+"$/.test(headers.etag ?? "") && `ETag ${headers.etag}`,
        again.status !== 304 && `${again.status} for its ETag`,
      ].filter(Boolean);
      if (problems.length > 0) Fail(`files: ${path} (${accepted}): ${problems.join(", ")}`);
    }
    const hidden = await Http2Get(session, "/.deploy-index.html", {});
    const api = await Http2Get(session, "/api/deal", {});
    const hall = await Http2Get(session, "/hall-of-fame", {});
    if (hidden.status !== 404 || api.status !== 200 ||
        !api.body.toString().includes(String(kDealClock)) || hall.status !== 200 ||
        !hall.headers["content-type"]?.startsWith("text/html")) {
      Fail(`files: a dot file answered ${hidden.status}, /api/deal ${api.status} ${api.body}, ` +
        `/hall-of-fame ${hall.status} ${hall.headers["content-type"]}`);
    }
  } finally {
    session.close();
  }
}

// The entries a server's database holds, as its --list prints them ("ID DEAL PLACE SCORE
// NAME" a line), by name.
function StoredNames(database) {
  const listed = execFileSync(resolve(options.server), ["--database", database, "--list", "all"],
    { encoding: "utf8" });
  return new Set(listed.split("\n").filter(Boolean).map((line) => line.split(" ").slice(4)
    .join(" ")));
}

// The day's table as a server itself gives it, without nginx.
async function TopOf(server, deal) {
  const answer = await fetch(`http://127.0.0.1:${server.port}/api/top?deal=${deal}&n=100`);
  return (await answer.json()).entries.map(({ score, name }) => `${score} ${name}`);
}

// Sends new won sessions through nginx from many clients for kLoadMs, killing the first server
// (kill -9) a third of the way in; every session answered 200 must be stored, and the
// requests the dead server held must have gone on to the other.
async function CheckLoad(nginx, tls, servers, bases, database) {
  const agent = new Agent({ keepAlive: true, maxSockets: kLoadClients, ca: readFileSync(tls.ca) });
  const answers = [];
  let next = 1000;
  const until = Date.now() + kLoadMs;
  const killer = Sleep(kLoadMs / 3).then(() => StopServer(servers[0], "SIGKILL"));
  await Promise.all(Array.from({ length: kLoadClients }, async () => {
    while (Date.now() < until) {
      const n = next++;
      const answer = await Https(tls, `${nginx.address}api/sessions`, { method: "POST", agent,
        body: NamedSession(bases[n % bases.length], n) });
      answers.push({ n, ...answer });
    }
  }));
  await killer;
  agent.destroy();
  const acknowledged = answers.filter(({ status }) => status === 200);
  const stored = StoredNames(database);
  const lost = acknowledged.filter(({ n }) => !stored.has(NameOf(n)));
  const others = answers.filter(({ status }) => status !== 200)
    .map(({ status, body }) => `${status} ${body}`);
  // nginx's log names each upstream a request went to: two when the first failed it.
  const retried = readFileSync(nginx.accessLog, "utf8").split("\n")
    .filter((line) => line.includes("POST /api/sessions") && /upstream="[^"]+, /.test(line));
  if (acknowledged.length < 20 || lost.length > 0 || others.length > 0 || retried.length === 0) {
    Fail(`load: ${acknowledged.length} of ${answers.length} sessions acknowledged, ` +
      `${lost.length} of them not stored (${lost.slice(0, 3).map(({ n }) => NameOf(n))}), ` +
      `other answers ${JSON.stringify(others.slice(0, 3))}, ${retried.length} requests passed ` +
      "on to the second server");
  }
  console.log(`nginx_test: ${acknowledged.length} sessions acknowledged under load, ` +
    `${retried.length} of them passed on from the killed server`);
}

// Each player's own address reaches the rate limit: one address's sessions past the limit are
// refused (429) while another's go through, and an X-Forwarded-For a client sends is nginx's to
// replace, not the client's to choose.
async function CheckRateLimit(tls, serverOptions, session) {
  const server = await StartHallServer(options.server, [...serverOptions,
    "--rate-limit", String(kRateLimit), "--trusted-proxy", "127.0.0.1"], 0, [], kServerLog);
  const rated = await StartNginx({ folder: join(out, "nginx-rate"), site,
    servers: [`127.0.0.1:${server.port}`], tls });
  try {
    const Send = (from, headers = {}) => Https(tls, `${rated.address}api/sessions`,
      { method: "POST", body: session, from, headers }).then(({ status }) => status);
    const first = [];
    for (let i = 0; i <= kRateLimit; ++i) first.push(await Send("127.0.0.2"));
    const other = await Send("127.0.0.3", { "X-Forwarded-For": "127.0.0.2" });
    const expected = [...Array(kRateLimit).fill(200), 429];
    if (JSON.stringify(first) !== JSON.stringify(expected) || other !== 200) {
      Fail(`rate limit: one address's sessions answered ${first}, another's claiming to be it ` +
        `${other}`);
    }
  } finally {
    await rated.Stop();
    await StopServer(server);
  }
}

const tls = MakeCertificates(out);
const postgres = StartPostgres();
const serverOptions = ["--database", postgres.uri, "--deal-clock", String(kDealClock),
  "--data", resolve(options.assets)];
// Behind nginx every server believes nginx's X-Forwarded-For.
const behindProxy = [...serverOptions, "--rate-limit", "0", "--trusted-proxy", "127.0.0.1"];
const servers = [];
let nginx = null;
let browser = null;
try {
  for (let i = 0; i < 2; ++i) {
    servers.push(await StartHallServer(options.server, behindProxy, 0, [], kServerLog));
  }
  nginx = await StartNginx({ folder: join(out, "nginx"), site,
    servers: servers.map(({ port }) => `127.0.0.1:${port}`), tls });
  await CheckFiles(nginx, tls);
  const bases = BuildWinningSessions({ headless: options.headless, assets: options.assets,
    work: out }, kDealClock, 4);

  browser = await LaunchBrowser(options.chromium,
    { more: [`--ignore-certificate-errors-spki-list=${tls.spki}`] });
  const page = await browser.openPage();
  await page.send("Page.navigate", { url: nginx.address });
  if (!(await WaitForQuiet(page, 1000, 20000))) Fail("page: the menu never settled");
  const opened = await WaitForPanel(page, (state) => state.shown, 5000);
  const protocol = await page.evaluate(
    "performance.getEntriesByType('navigation')[0].nextHopProtocol");
  const worker = await page.evaluate("Promise.race([navigator.serviceWorker.ready.then(" +
    "() => 'ready'), new Promise((done) => setTimeout(() => done('none'), 10000))])");
  await Screenshot(page, out, "page-nginx-menu");
  if (!opened.shown || protocol !== "h2" || worker !== "ready") {
    Fail(`page: over ${protocol}, the panel ${JSON.stringify(opened)}, service worker ${worker}`);
  }
  const score = await WinAPlay(page, true, { headless: options.headless, assets: options.assets,
    out, dealClock: kDealClock, name: kName });
  const offered = await WaitForPanel(page, (state) => state.send !== null, 5000);
  if (score === null || offered.send === null) Fail(`page: no win to send (${score})`);

  await CheckLoad(nginx, tls, servers, bases, postgres.uri);

  // The first server is dead, and nginx knows it only when it tries it: the page's send goes
  // through all the same.
  await ClickElement(page, "#hall-of-fame-send");
  const sent = await WaitForPanel(page, (state) => state.status.includes("took place"), 25000);
  await Screenshot(page, out, "page-nginx-sent");
  if (!sent.status.startsWith(`${kName}: ${score} took place`)) {
    Fail(`page: with one server dead the send shows ${JSON.stringify(sent.status)}`);
  }
  servers[0] = await StartHallServer(options.server, behindProxy, servers[0].port, [],
    kServerLog);
  const { deal } = await (await fetch(`http://127.0.0.1:${servers[1].port}/api/deal`)).json();
  const tables = await Promise.all(servers.map((server) => TopOf(server, deal)));
  if (!tables.every((table) => table.includes(`${score} ${kName}`))) {
    Fail(`page: the win ${score} ${kName} is not in both servers' tables: ` +
      `${JSON.stringify(tables.map((table) => table.slice(0, 5)))}`);
  }

  await CheckRateLimit(tls, serverOptions, NamedSession(bases[0], 1));
} finally {
  if (browser !== null) await browser.close();
  if (nginx !== null) await nginx.Stop();
  for (const server of servers) {
    if (server.child.exitCode === null && server.child.signalCode === null) {
      await StopServer(server);
    }
  }
  postgres.Stop();
}
Finish("nginx test", ` (pages, nginx's configuration and logs in ${out})`);
