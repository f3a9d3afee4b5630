// The browser version on a page served by pathloom-server: it plays the server's deal of the day,
// records the session, wins a play whose route the test builds from the dealt board, sends the
// session and shows the place it took; the table stands beside the canvas, and a server that
// cannot be reached never stops the game. A page from a plain static server shows no hall of
// fame at all.
//
// node tests/web/hall_of_fame_test.mjs --site DIR --server PATH --headless PATH --assets DIR
//   --chromium PATH --out DIR
import { mkdirSync, rmSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";

import { Serve } from "../../scripts/static_server.mjs";
import {
  kAttempts, kPanelState, kSession, Press, WaitForPanel, WinAPlay,
} from "./deal_play.mjs";
import { LaunchBrowser } from "./devtools.mjs";
import { FreePort, StartServer as StartHallServer, StopServer } from "./hall_server.mjs";
import { ClickElement, Screenshot, Sleep, WaitForQuiet } from "./page_input.mjs";
import { Fail, Finish, TestOptions } from "./test_run.mjs";

const options = TestOptions("hall_of_fame_test", ["site", "server", "headless", "assets", "out"]);
const out = resolve(options.out);
rmSync(out, { recursive: true, force: true });
mkdirSync(out, { recursive: true });

// The deal's start clock, in whole microseconds as the server gives it; its double lies a hair
// below the microsecond, which the recording must still start at exactly.
const kDealClock = 66355.058851;
// A name with the page's markup in it: the table must show it as text.
const kName = "<i>Ada</i>";
// The second won game's name: a day's table keeps one entry a name.
const kSecondName = "Bo";
// How the test plays the deal.
const kPlay = { headless: options.headless, assets: options.assets, out, dealClock: kDealClock,
  name: kName };

// Starts pathloom-server on the port (see hall_server.mjs).
const StartServer = (port) => StartHallServer(options, out, kDealClock, port);

// The page from the server: the deal, the table beside the canvas, a won session sent while the
// server is down (the game goes on, the button stays) and again when it is back, its place
// shown; a second won game of the same visit offered, and stored beside the first, not twice.
async function CheckTheDeal(browser) {
  const port = await FreePort();
  const address = `http://127.0.0.1:${port}/`;
  let server = await StartServer(port);
  try {
    const page = await browser.openPage();
    // The page's share sheet, there only once the test gives it one; its clipboard, readable.
    await page.send("Page.enable");
    await page.send("Page.addScriptToEvaluateOnNewDocument", { source: "Object.defineProperty(" +
      "Navigator.prototype, 'share', { configurable: true, get: () => window.pathloomShareStub })" });
    await browser.send("Browser.grantPermissions", { origin: address.slice(0, -1),
      permissions: ["clipboardReadWrite", "clipboardSanitizedWrite"] });
    await page.send("Emulation.setFocusEmulationEnabled", { enabled: true });
    await page.send("Page.navigate", { url: address });
    if (!(await WaitForQuiet(page, 1000, 20000))) Fail("deal: the menu never settled");
    const { deal: today } = await (await fetch(`${address}api/deal`)).json();
    const opened = await WaitForPanel(page, (state) => state.shown, 5000);
    if (!opened.shown || opened.deal !== `Deal of ${today} (UTC)` || opened.rows.length !== 0) {
      Fail(`deal: the panel at the start: ${JSON.stringify(opened)}`);
    }
    const session = await page.evaluate(kSession);
    const clockLine = session.split("\n").find((line) => line.startsWith("clock "));
    if (clockLine !== `clock ${kDealClock.toFixed(6)}`) {
      Fail(`deal: the recording starts with ${JSON.stringify(clockLine)}`);
    }
    await Screenshot(page, out, "page-deal-menu");

    const score = await WinAPlay(page, true, kPlay);
    if (score === null) {
      Fail(`deal: none of ${kAttempts} boards had a route made by turning tiles`);
      return;
    }
    const offered = await WaitForPanel(page, (state) => state.send !== null, 5000);
    if (offered.send !== `Send ${kName}'s ${score} to the hall of fame`) {
      Fail(`deal: after the win the page offers ${JSON.stringify(offered.send)}`);
      return;
    }
    await Screenshot(page, out, "page-deal-offer");

    await StopServer(server);
    server = null;
    await ClickElement(page, "#hall-of-fame-send");
    const unreachable = await WaitForPanel(page,
      (state) => state.status.includes("cannot be reached"), 25000);
    await Screenshot(page, out, "page-deal-unreachable");
    // The game goes on: once back in the set-up's scenario list, a key moves its choice.
    if (!(await WaitForQuiet(page, 700, 10000))) Fail("deal: the win screen never settled");
    const framesBefore = await page.evaluate("Module.pathloom.timing.frames");
    await Press(page, "DOWN");
    await Sleep(500);
    const framesAfter = await page.evaluate("Module.pathloom.timing.frames");
    await Press(page, "UP");
    if (!unreachable.status.includes("cannot be reached") || unreachable.send === null ||
        unreachable.focus !== "screen" || framesAfter <= framesBefore) {
      Fail(`deal: with the server down the page shows ${JSON.stringify(unreachable)}, and the ` +
        `canvas drew ${framesAfter - framesBefore} frames after a key`);
    }

    server = await StartServer(port);
    await ClickElement(page, "#hall-of-fame-send");
    const sent = await WaitForPanel(page, (state) => state.status.includes("took place"), 25000);
    await Screenshot(page, out, "page-deal-sent");
    const expected = `${kName}: ${score} took place 1 of the deal of ${today}.`;
    const top = await (await fetch(`${address}api/top?deal=${today}`)).json();
    if (sent.status !== expected || sent.send !== null) {
      Fail(`deal: after sending the page shows ${JSON.stringify(sent.status)} (expected ` +
        `${JSON.stringify(expected)}) and ${sent.send === null ? "no" : "a"} send button`);
    }
    const stored = top.entries.map(({ place, score: points, name }) => [place, points, name]);
    if (JSON.stringify(stored) !== JSON.stringify([[1, score, kName]])) {
      Fail(`deal: the server's table holds ${JSON.stringify(top.entries)}`);
    }
    if (JSON.stringify(sent.rows) !== JSON.stringify([["1", String(score), kName, "Watch"]]) ||
        !sent.markup.includes("&lt;i&gt;Ada&lt;/i&gt;")) {
      Fail(`deal: the page's table shows ${JSON.stringify(sent.rows)} as ${sent.markup}`);
    }
    writeFileSync(join(out, "sent.script"), await page.evaluate(kSession));
    // Shared where the browser has no share sheet: the line and the link to watch it, copied.
    await ClickElement(page, "#share");
    const copied = await WaitForPanel(page, (state) => state.note === "copied", 5000);
    const clipboard = await page.evaluate("navigator.clipboard.readText()");
    const firstShare = `PATHLOOM ${today}: ${score} points, 1st of 1\n` +
      `${address}?watch=${top.entries[0]?.session}`;
    await Screenshot(page, out, "page-deal-copied");
    if (!sent.share || copied.note !== "copied" || clipboard !== firstShare ||
        copied.focus !== "screen") {
      Fail(`share: without a share sheet the page shows ${JSON.stringify(copied)} and copied ` +
        `${JSON.stringify(clipboard)} (expected ${JSON.stringify(firstShare)})`);
    }

    // Another won game of the same visit under another name (a day's table keeps one entry a
    // name): offered and sent with the whole session, it adds itself, and the game sent before
    // stays one entry.
    const again = await WinAPlay(page, false, { ...kPlay, name: kSecondName });
    const offeredAgain = await WaitForPanel(page, (state) => state.send !== null, 5000);
    await ClickElement(page, "#hall-of-fame-send");
    const sentAgain = await WaitForPanel(page, (state) => state.status.includes("took place"),
      25000);
    await Screenshot(page, out, "page-deal-second-win");
    const after = await (await fetch(`${address}api/top?deal=${today}`)).json();
    const scores = after.entries.map(({ score: points }) => points).sort((a, b) => b - a);
    const expectedScores = [score, again].sort((a, b) => b - a);
    if (again === null || offeredAgain.send === null || sentAgain.send !== null ||
        JSON.stringify(scores) !== JSON.stringify(expectedScores)) {
      Fail(`deal: after a second win (${again}) the page shows ${JSON.stringify(sentAgain)} and ` +
        `the server holds ${JSON.stringify(after.entries)}`);
    }
    // Shared where the browser has a share sheet: handed the line and the link to watch it.
    const second = after.entries.find(({ name }) => name === kSecondName);
    await page.evaluate("window.pathloomShareStub = async (data) => { window.pathloomShared = " +
      "data; }");
    await ClickElement(page, "#share");
    let shared = null;
    for (let i = 0; i < 50 && shared === null; ++i) {
      await Sleep(100);
      shared = await page.evaluate("window.pathloomShared ?? null");
    }
    const secondShare = { title: "PATHLOOM", text: `PATHLOOM ${today}: ${again} points, ` +
      `${["1st", "2nd"][second?.place - 1]} of 2`, url: `${address}?watch=${second?.session}` };
    if (JSON.stringify(shared) !== JSON.stringify(secondShare)) {
      Fail(`share: with a share sheet the page shared ${JSON.stringify(shared)} (expected ` +
        `${JSON.stringify(secondShare)})`);
    }
  } finally {
    if (server !== null) await StopServer(server);
  }
}

// The cases of a page whose server has no hall of fame or cannot be reached: the server (a
// static one or pathloom-server), which requests fail (the API's, or the page's HEAD too, as
// when the page plays offline), and whether the panel shows, with its "hall of fame offline".
// The last case comes after the one before it on the same server (and so with the same local
// storage): a host whose hall of fame answered once.
const kWithout = [
  { name: "static server", hall: false, fails: null, panel: false },
  { name: "static server unreachable", hall: false, fails: "HEAD", panel: false },
  { name: "deal unreachable", hall: true, fails: "/api/", panel: true },
  { name: "hall of fame unreachable", hall: true, fails: "HEAD", panel: true },
];

// Whether a request is one the case fails: a HEAD, or any to its API.
const Fails = (fails, { method, url }) => url.includes("/api/") ||
  (fails === "HEAD" && method === "HEAD");

// A page from a static server (scripts/web.sh) shows no hall of fame and plays as before, and
// asks it for nothing it does not have (a 404 would be an error on the console), even when it
// cannot be reached; a page from pathloom-server whose deal cannot be fetched shows a quiet
// note in the panel's place, and the game plays.
async function CheckWithoutTheServer(browser) {
  const hall = await StartServer(await FreePort());
  const plain = await Serve(resolve(options.site), 0);
  try {
    for (const { name: what, hall: onHall, fails, panel } of kWithout) {
      const port = onHall ? hall.port : plain.address().port;
      const page = await browser.openPage();
      const errors = [];
      browser.on("Runtime.consoleAPICalled", ({ type, args }, sessionId) => {
        if (sessionId === page.sessionId && type === "error") errors.push(String(args[0]?.value));
      });
      browser.on("Runtime.exceptionThrown", ({ exceptionDetails }, sessionId) => {
        if (sessionId === page.sessionId) errors.push(exceptionDetails.text);
      });
      // The browser's own console lines: a failed request is one (the failed ones are the
      // point of the cases that fail some).
      browser.on("Log.entryAdded", ({ entry }, sessionId) => {
        if (sessionId === page.sessionId && entry.level === "error" && fails === null) {
          errors.push(`${entry.text} ${entry.url ?? ""}`);
        }
      });
      await page.send("Runtime.enable");
      await page.send("Log.enable");
      if (fails !== null) {
        await page.send("Fetch.enable", { patterns: [{ urlPattern: "*" }] });
        browser.on("Fetch.requestPaused", ({ requestId, request }, sessionId) => {
          if (sessionId !== page.sessionId) return;
          const answer = Fails(fails, request) ?
            page.send("Fetch.failRequest", { requestId, errorReason: "ConnectionRefused" }) :
            page.send("Fetch.continueRequest", { requestId });
          answer.catch(() => {});
        });
      }
      await page.send("Page.navigate", { url: `http://127.0.0.1:${port}/` });
      if (!(await WaitForQuiet(page, 1000, 20000))) Fail(`${what}: the menu never settled`);
      const state = await page.evaluate(kPanelState);
      const canvas = await page.evaluate("(({ width, height }) => width > innerWidth / 2 && " +
        "Math.abs(width - height * 4 / 3) < 1)(document.getElementById('screen')" +
        ".getBoundingClientRect())");
      await Screenshot(page, out, `page-${what.replaceAll(" ", "-")}`);
      if (state.shown !== panel || state.offline !== panel || !canvas || errors.length > 0) {
        Fail(`${what}: the page shows ${JSON.stringify(state)}, ${canvas ? "" : "not "}the ` +
          `game's 4:3 canvas, and the messages ${JSON.stringify(errors)}`);
      }
      await page.send("Page.close");
    }
  } finally {
    await StopServer(hall);
    plain.close();
  }
}

const browser = await LaunchBrowser(options.chromium);
try {
  await CheckTheDeal(browser);
  await CheckWithoutTheServer(browser);
} finally {
  await browser.close();
}
Finish("hall of fame test", ` (pages and sessions in ${out})`);
