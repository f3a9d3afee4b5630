// Watching a stored session on a page served by pathloom-server: a won session, built from the
// dealt board with pathloom-headless and sent to the server, is watched as ?watch=ID. Its screens,
// taken every quarter second of game time, must equal pathloom-headless replaying the server's
// recording, to the pixel; pause stops it, 2x and 4x run it faster; nothing is saved or sent;
// "Back to the game" plays again. A name holding markup shows as text, and a recording whose
// bytes are not a script is refused on the page, never run.
//
// node tests/web/watch_test.mjs --site DIR --server PATH --headless PATH --assets DIR
//   --chromium PATH --out DIR
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";

import { LaunchBrowser } from "./devtools.mjs";
import { FreePort, StartServer, StopServer } from "./hall_server.mjs";
import { ClickElement, Sleep } from "./page_input.mjs";
import { ParseState, RunHeadless, ScreenDifference } from "./replay.mjs";
import { BoardOfState, WinningPlay } from "./route.mjs";
import { Fail, Finish, TestOptions } from "./test_run.mjs";

const options = TestOptions("watch_test", ["site", "server", "headless", "assets", "out"]);
const out = resolve(options.out);
rmSync(out, { recursive: true, force: true });
mkdirSync(out, { recursive: true });

// A name that would be an image if the page took it for markup (at most twelve characters).
const kName = "<img src=x>";
const kShotMicros = 250000;  // the page's and the runner's screens, every quarter second

// Key lines spaced as the whole-game tests space them, so that the game's fifteen-key buffer
// never overflows.
const Keys = (...names) => names.flatMap((name) => [`key ${name}`, "wait 0.05"]);

// The set-up to a play of 30 seconds from the title, as the whole-game tests script it.
const kToAPlay = ["wait 1", ...Keys("ENTER"), "wait 0.3", ...Keys("ENTER"), "wait 0.3",
  ...Keys("ENTER"), "wait 0.3", ...Keys(...Array(20).fill("RIGHT"), "ENTER"), "wait 0.3",
  ...Keys("ENTER"), "wait 0.5"];

// A session that wins the first play and enters kName, recorded as the recorder writes it, on
// the first clock from noon on (in steps of 13 s) whose board has a route made by turning tiles;
// its clock and the score it takes.
function MakeWonSession() {
  const version = execFileSync(resolve(options.headless), ["--version"], { encoding: "utf8" })
    .trim().split(" ").at(-1);
  for (let clock = 43200; clock < 43200 + 40 * 13; clock += 13) {
    const start = [`clock ${clock.toFixed(6)}`, `# pathloom ${version}`, ...kToAPlay];
    const stateFile = join(out, "board.state");
    RunHeadless(options, clock, [...start, `state ${stateFile}`, ""].join("\n"),
      join(out, "board.script"));
    const play = WinningPlay(BoardOfState(ParseState(readFileSync(stateFile, "utf8"))));
    if (play === null) continue;
    const session = [...start, ...Keys(...play.keys, "x"),
      `wait ${(1.66 * play.tiles + 1.5).toFixed(2)}`, ...Keys("ENTER"), "wait 2.5",
      `type ${kName}`, "wait 0.1", ...Keys("ENTER"), "wait 3", ""].join("\n");
    return { clock, score: play.score, session };
  }
  return null;
}

// The recording with a shot line every kShotMicros of game time before its end, each named by
// its time in microseconds: the screens the page takes with ?shots=.
function WithShots(recording) {
  const lines = [];
  let at = 0;
  let next = kShotMicros;
  for (const line of recording.split("\n").filter(Boolean)) {
    const wait = /^wait (\S+)$/.exec(line);
    if (wait === null) {
      lines.push(line);
      continue;
    }
    const end = at + Math.round(Number(wait[1]) * 1e6);
    for (; next < end; next += kShotMicros) {
      lines.push(`wait ${((next - at) / 1e6).toFixed(6)}`, `shot ${join(out, `headless-${next}.png`)}`);
      at = next;
    }
    if (end > at) lines.push(`wait ${((end - at) / 1e6).toFixed(6)}`);
    at = end;
  }
  return lines.join("\n") + "\n";
}

// The watch's part of the page: its status, the failure display, the screens taken so far, the
// game's frames drawn and the page's clock.
const kWatchState = `(() => ({
  status: document.getElementById("watch-status")?.textContent ?? null,
  message: document.getElementById("message")?.hidden === false ?
    document.getElementById("message").textContent : "",
  captures: typeof Module === "undefined" ? 0 : Module.pathloom.watch?.captures.length ?? 0,
  frames: typeof Module === "undefined" ? 0 : Module.pathloom.timing.frames,
  clock: typeof Module === "undefined" ? 0 : Module.pathloom.clock(),
  real: performance.now() / 1000,
  search: location.search,
}))()`;

async function WaitFor(page, expression, check, limitMs) {
  const started = Date.now();
  let state = await page.evaluate(expression);
  while (!check(state) && Date.now() - started < limitMs) {
    await Sleep(100);
    state = await page.evaluate(expression);
  }
  return state;
}

// Opens a page at the address, noting every request it makes.
async function OpenPage(browser, address) {
  const page = await browser.openPage();
  page.requests = [];
  browser.on("Network.requestWillBeSent", ({ request }, sessionId) => {
    if (sessionId === page.sessionId) page.requests.push(`${request.method} ${request.url}`);
  });
  for (const domain of ["Page", "Runtime", "Network"]) await page.send(`${domain}.enable`);
  await page.send("Page.navigate", { url: address });
  return page;
}

// Over a second of real time: how far the page's clock moved for each second of the page's
// real time, and how many screens the game took and frames it drew.
async function Pace(page) {
  const before = await page.evaluate(kWatchState);
  await Sleep(1000);
  const after = await page.evaluate(kWatchState);
  return { clock: (after.clock - before.clock) / (after.real - before.real),
           captures: after.captures - before.captures, frames: after.frames - before.frames };
}

// The stored session watched: its screens against the runner's, the pace at each speed and
// paused, nothing kept or sent, and the way back to the game.
async function CheckTheWatch(browser, address, { id, clock, recording }) {
  const page = await OpenPage(browser, `${address}?watch=${id}&shots=${kShotMicros / 1e6}`);
  const started = await WaitFor(page, kWatchState, (state) => state.captures >= 2, 20000);
  if (started.captures < 2) Fail(`watch: the session never ran: ${JSON.stringify(started)}`);
  const normal = await Pace(page);
  await ClickElement(page, "#watch-2x");
  const double = await Pace(page);
  await ClickElement(page, "#watch-pause");
  await Sleep(200);
  const paused = await Pace(page);
  const pauseLabel = await page.evaluate("document.getElementById('watch-pause').textContent");
  await ClickElement(page, "#watch-pause");
  await ClickElement(page, "#watch-4x");
  const quadruple = await Pace(page);
  const near = (value, wanted) => Math.abs(value - wanted) < wanted * 0.1;
  if (!near(normal.clock, 1) || !near(double.clock, 2) || !near(quadruple.clock, 4) ||
      paused.clock !== 0 || paused.captures !== 0 || paused.frames !== 0 ||
      pauseLabel !== "Play" || !(double.captures > normal.captures) ||
      !(quadruple.captures > double.captures)) {
    Fail(`watch: a second at 1x ${JSON.stringify(normal)}, 2x ${JSON.stringify(double)}, ` +
      `paused ${JSON.stringify(paused)} (button ${pauseLabel}), 4x ${JSON.stringify(quadruple)}`);
  }
  const ended = await WaitFor(page, kWatchState,
    (state) => state.status === "The session has ended.", 60000);
  await page.send("Page.captureScreenshot", { format: "png" }).then(({ data }) =>
    writeFileSync(join(out, "page-watch-ended.png"), Buffer.from(data, "base64")));
  if (ended.status !== "The session has ended." || ended.message !== "") {
    Fail(`watch: at the end the page shows ${JSON.stringify(ended)}`);
  }

  // Screen for screen against the runner replaying the server's recording.
  const captures = await page.evaluate("Module.pathloom.watch.captures");
  RunHeadless(options, clock, WithShots(recording), join(out, "headless-watch.script"));
  const wanted = WithShots(recording).split("\n").filter((line) => line.startsWith("shot ")).length;
  let different = 0;
  for (const { name, png } of captures) {
    writeFileSync(join(out, `browser-${name}.png`), Buffer.from(png.slice(png.indexOf(",") + 1),
      "base64"));
    const pixels = ScreenDifference(out, name);
    if (pixels > 0) {
      different += 1;
      Fail(`watch: the screen at ${name} µs differs from the runner's by ${pixels} pixels`);
    }
  }
  if (captures.length !== wanted || wanted < 40) {
    Fail(`watch: the page took ${captures.length} screens, the runner ${wanted}`);
  }
  console.log(`watch: ${captures.length} screens, ${different} different from the runner's`);

  // Nothing kept, nothing sent: no table in the page's storage, no request beyond the page's
  // files and the one recording.
  const stored = await page.evaluate("Object.keys(localStorage)");
  const asked = page.requests.filter((request) => new URL(request.split(" ")[1]).pathname
    .startsWith("/api/"));
  const posted = page.requests.filter((request) => !/^(GET|HEAD) /.test(request));
  if (stored.length > 0 || posted.length > 0 ||
      JSON.stringify(asked) !== JSON.stringify([`GET ${address}api/sessions/${id}`])) {
    Fail(`watch: the page kept ${JSON.stringify(stored)} and asked ${JSON.stringify(asked)} ` +
      `and ${JSON.stringify(posted)}`);
  }

  // Back to the game: the page without ?watch, playing the deal with its table beside it.
  await ClickElement(page, "#watch-back");
  const back = await WaitFor(page, "({ search: location.search, panel: " +
    "document.getElementById('hall-of-fame')?.hidden === false, bar: " +
    "document.getElementById('watch') !== null })", (state) => state.panel, 20000);
  if (back.search !== "" || !back.panel || back.bar) {
    Fail(`watch: back to the game the page is ${JSON.stringify(back)}`);
  }
  await page.send("Page.close");
}

// The entry in the page's table and on the server's page: the name as text, a Watch link to
// the session's page, and no image fetched from the name.
async function CheckTheLinks(browser, address, id, score) {
  const page = await OpenPage(browser, address);
  const table = await WaitFor(page, `(() => {
    const table = document.getElementById("hall-of-fame-table");
    return table === null ? null : {
      rows: [...table.rows].map((row) => [...row.cells].map((cell) => cell.textContent)),
      links: [...table.querySelectorAll("a")].map((link) => link.getAttribute("href")),
      images: document.querySelectorAll("img").length,
    };
  })()`, (state) => state !== null && state.rows.length > 0, 20000);
  const hall = await (await fetch(`${address}hall-of-fame`)).text();
  const fetchedName = page.requests.some((request) => request.endsWith("/x"));
  if (JSON.stringify(table?.rows) !== JSON.stringify([["1", String(score), kName, "Watch"]]) ||
      JSON.stringify(table.links) !== JSON.stringify([`/?watch=${id}`]) || table.images !== 0 ||
      fetchedName || !hall.includes("&lt;img src=x&gt;") ||
      !hall.includes(`<a href="/?watch=${id}">Watch</a>`)) {
    Fail(`links: the page's table ${JSON.stringify(table)}, the name fetched: ${fetchedName}, ` +
      `the server's page ${JSON.stringify(hall)}`);
  }
  await page.send("Page.close");
}

// Recordings the page must refuse with a clear message, never running their bytes: an address
// that names no session, an id with no entry, and bodies that are not a script or not given as
// a recording (served in the server's place by DevTools).
const kRefusals = [
  { watch: "../api/top", body: null, says: "the address names no stored session" },
  { watch: "0".repeat(32), body: null, says: "no stored entry of the hall of fame has that id" },
  { watch: "1".repeat(32), type: "text/plain",
    body: "<script>window.ran = 1</script><img src=x onerror=\"window.ran = 2\">\n",
    says: "script line 1: " },
  { watch: "2".repeat(32), type: "text/html",
    body: "<script>window.ran = 1</script><img src=x onerror=\"window.ran = 2\">\n",
    says: "not a recording (text/plain)" },
  { watch: "3".repeat(32), type: "text/plain", body: "clock 43200.000000\nkey ENTER\nfetch /\n",
    says: "script line 3: " },
];

async function CheckRefusals(browser, address) {
  for (const { watch, type, body, says } of kRefusals) {
    const page = await browser.openPage();
    if (body !== null) {
      await page.send("Fetch.enable", { patterns: [{ urlPattern: "*/api/sessions/*" }] });
      browser.on("Fetch.requestPaused", ({ requestId }, sessionId) => {
        if (sessionId !== page.sessionId) return;
        page.send("Fetch.fulfillRequest", { requestId, responseCode: 200,
          responseHeaders: [{ name: "Content-Type", value: type }],
          body: Buffer.from(body).toString("base64") });
      });
    }
    await page.send("Page.navigate", { url: `${address}?watch=${encodeURIComponent(watch)}` });
    const state = await WaitFor(page, `({ message: document.getElementById("message")` +
      `?.textContent ?? "", ran: window.ran ?? null, images: document.querySelectorAll("img").length,` +
      ` frames: typeof Module === "undefined" ? 0 : Module.pathloom.timing.frames })`,
      (seen) => seen.message.startsWith("PATHLOOM cannot play"), 20000);
    if (!state.message.startsWith("PATHLOOM cannot play this recording: ") ||
        !state.message.includes(says) || state.ran !== null || state.images !== 0 ||
        state.frames !== 0) {
      Fail(`refusal of ${watch}: the page shows ${JSON.stringify(state)}`);
    }
    await page.send("Page.close");
  }
}

const won = MakeWonSession();
if (won === null) {
  Fail("no board from 40 clocks had a route made by turning tiles");
  Finish("watch test");
}
const port = await FreePort();
const address = `http://127.0.0.1:${port}/`;
const server = await StartServer(options, out, won.clock, port);
const browser = await LaunchBrowser(options.chromium);
try {
  const sent = await (await fetch(`${address}api/sessions`,
    { method: "POST", body: won.session })).json();
  const entry = sent.entries?.[0];
  const top = await (await fetch(`${address}api/top`)).json();
  if (sent.entries?.length !== 1 || entry.place !== 1 || entry.score !== won.score ||
      entry.name !== kName || !/^[0-9a-f]{32}$/.test(entry.session) || sent.count !== 1 ||
      top.count !== 1 || top.entries?.[0]?.session !== entry.session) {
    Fail(`the server took the session as ${JSON.stringify(sent)}, its table ${JSON.stringify(top)}`);
  } else {
    const recording = await (await fetch(`${address}api/sessions/${entry.session}`)).text();
    writeFileSync(join(out, "recording.script"), recording);
    await CheckTheWatch(browser, address, { id: entry.session, clock: won.clock, recording });
    await CheckTheLinks(browser, address, entry.session, won.score);
  }
  await CheckRefusals(browser, address);
} finally {
  await browser.close();
  await StopServer(server);
}
Finish("watch test", ` (screens in ${out})`);
