// The browser version's loading in headless Chromium: progress shown while the game's files
// come (all requested at once), every failure while loading in the page's failure display, the
// compressed transfer and a repeat visit's revalidation, Chromium's installability check, a
// reload offline after a first visit reaching the same menu, and a new build replacing the old.
//
// node tests/web/loading_test.mjs --site DIR --page DIR --parts DIR --chromium PATH --out DIR
//   --site DIR    the built site (build/web/)
//   --page DIR    the page's sources (web/) and --parts DIR the built parts, for a second build
import { execFileSync } from "node:child_process";
import { cpSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { get } from "node:http";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { brotliDecompressSync, gunzipSync } from "node:zlib";

import { Serve } from "../../scripts/static_server.mjs";
import { LaunchBrowser } from "./devtools.mjs";
import { Screenshot, Sleep, WaitForQuiet } from "./page_input.mjs";
import { kStartClock, ReadFrame } from "./replay.mjs";
import { DecodePng, DifferentPixels } from "./png.mjs";
import { Fail, Finish, TestOptions } from "./test_run.mjs";

const options = TestOptions("loading_test", ["site", "page", "parts", "out"]);
const site = resolve(options.site);
const out = resolve(options.out);
rmSync(out, { recursive: true, force: true });
mkdirSync(out, { recursive: true });

// The page at the browser tests' start clock: the same menu at every load.
const kPage = `?clock=${kStartClock}`;
// The slow phone link: 1.6 Mbit/s down, 150 ms latency.
const kSlowLink = { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8,
  uploadThroughput: 750e3 / 8 };

// The site's file named like pattern (its content-hashed name).
const SiteFile = (folder, pattern) => readdirSync(folder).find((name) => pattern.test(name));

// Stops a server at once, its open connections too.
function Stop(server) {
  server.close();
  server.closeAllConnections();
}

// Runs check(page, copy) in a new tab on a copy of the site with changes made by change(folder),
// served on a port of its own (and so a new origin, with no service worker from another case);
// copy holds the server, the copy's folder and its address. The tab and the server go after.
async function OnCopy(browser, name, change, check) {
  const folder = join(out, name);
  cpSync(site, folder, { recursive: true });
  change(folder);
  const server = await Serve(folder, 0);
  const page = await browser.openPage();
  try {
    await check(page, { server, folder, address: `http://127.0.0.1:${server.address().port}/` });
  } finally {
    await page.send("Page.close");
    Stop(server);
  }
}

// The site as it is built.
const kAsBuilt = () => {};

// Removes a file of the site with its compressed copies: the server answers 404 for it.
function Remove(folder, pattern) {
  const name = SiteFile(folder, pattern);
  for (const suffix of ["", ".gz", ".br"]) rmSync(join(folder, name + suffix), { force: true });
  return name;
}

// The texts the page shows (laid out, so visible), read through a DOM snapshot, which works
// with scripts off too.
async function ShownTexts(page) {
  try {
    const { documents, strings } = await page.send("DOMSnapshot.captureSnapshot",
      { computedStyles: [] });
    return documents.flatMap(({ layout }) => layout.text.filter((index) => index >= 0)
      .map((index) => strings[index].trim()).filter((text) => text !== ""));
  } catch {
    // The document changed under the question (the page still loading): nothing yet.
    return [];
  }
}

// Puts a content security policy into the page's head, as a server's header would set it.
function SetPolicy(folder, policy) {
  const index = join(folder, "index.html");
  writeFileSync(index, readFileSync(index, "utf8").replace("<head>",
    `<head>\n<meta http-equiv="Content-Security-Policy" content="${policy}">`));
  for (const suffix of [".gz", ".br"]) rmSync(index + suffix);
}

// Each way loading can fail, how it is brought about, and what the message must name.
const kFailures = [
  { name: "wasm-missing", change: (folder) => Remove(folder, /^pathloom\.\w+\.wasm$/),
    names: /pathloom\.wasm could not be loaded \(HTTP 404/ },
  { name: "data-missing", change: (folder) => Remove(folder, /^pathloom\.\w+\.data$/),
    names: /pathloom\.data could not be loaded \(HTTP 404/ },
  { name: "wasm-blocked", blocked: "*.wasm",
    names: /pathloom\.wasm could not be loaded \(the network failed, or something blocked it/ },
  { name: "data-blocked", blocked: "*.data",
    names: /pathloom\.data could not be loaded \(the network failed, or something blocked it/ },
  { name: "game-script-blocked", blocked: "*/pathloom.*.js",
    names: /pathloom\.\w+\.js could not be loaded/ },
  { name: "page-script-missing", change: (folder) => Remove(folder, /^page\.\w+\.js$/),
    names: /page\.\w+\.js could not be loaded/ },
  { name: "loader-blocked", blocked: "*/loader.*.js", names: /loader\.js could not be loaded/ },
  { name: "wasm-refused-by-policy", change: (folder) => SetPolicy(folder, "script-src 'self'"),
    names: /content security policy does not let pathloom\.wasm run.*'wasm-unsafe-eval'/ },
  { name: "file-page", file: true, names: /opened as a file \(file:\/\/\).*over HTTP/ },
  { name: "no-webassembly", before: "delete globalThis.WebAssembly;",
    names: /cannot run WebAssembly/ },
  // Without JavaScript the page's buttons, which need it, are not shown either.
  { name: "no-javascript", noScript: true, alone: true,
    names: /needs JavaScript, which is switched off/ },
];

// The texts of the page's own buttons (fullscreen, the touch controls' switch).
const kButtons = ["Fullscreen", "Touch controls"];

// Every failure shows "PATHLOOM stopped:" and what failed in the failure display, within 2 s.
async function CheckFailures(browser) {
  for (const { name, change = kAsBuilt, blocked, file, before, noScript, alone, names }
    of kFailures) {
    await OnCopy(browser, `failure-${name}`, change, async (page, { folder, address }) => {
      for (const domain of ["Page", "Network"]) await page.send(`${domain}.enable`);
      if (blocked) await page.send("Network.setBlockedURLs", { urls: [blocked] });
      if (before) await page.send("Page.addScriptToEvaluateOnNewDocument", { source: before });
      if (noScript) await page.send("Emulation.setScriptExecutionDisabled", { value: true });
      const url = file ? pathToFileURL(join(folder, "index.html")).href : address + kPage;
      await page.send("Page.navigate", { url });
      let shown = [];
      for (const started = Date.now(); Date.now() - started < 2000; await Sleep(50)) {
        shown = await ShownTexts(page);
        if (shown.some((text) => text.startsWith("PATHLOOM stopped: "))) break;
      }
      await Screenshot(page, out, `failure-${name}`);
      const stopped = shown.filter((text) => text.startsWith("PATHLOOM stopped: "));
      if (stopped.length !== 1 || !names.test(stopped[0]) ||
          shown.some((text) => text.startsWith("Loading")) ||
          (alone && shown.some((text) => kButtons.includes(text)))) {
        Fail(`${name}: within 2 s the page showed ${JSON.stringify(shown)}`);
      }
    });
  }
}

// On a slow link the page says how much of the game's files has come; the wasm, the assets and
// the game's script are each requested once, by the preloads of the page's own head (never by a
// script that must itself be downloaded first).
async function CheckProgress(browser) {
  await OnCopy(browser, "progress", kAsBuilt, async (page, { address }) => {
    const requests = [];
    browser.on("Network.requestWillBeSent", ({ request, initiator }, sessionId) => {
      if (sessionId === page.sessionId) {
        const from = initiator.stack?.callFrames[0]?.url;
        requests.push([new URL(request.url).pathname.slice(1),
          `${initiator.type} ${from ? new URL(from).pathname : ""}`]);
      }
    });
    for (const domain of ["Page", "Runtime", "Network"]) await page.send(`${domain}.enable`);
    await page.send("Network.emulateNetworkConditions", kSlowLink);
    await page.send("Page.navigate", { url: address + kPage });
    let progress = null;
    for (let i = 0; i < 200 && progress === null; ++i) {
      const text = await page.evaluate("document.getElementById('message')?.innerText");
      if (/^Loading PATHLOOM…\n[1-9]\d* of \d+ KB \(\d+ %\)$/.test(text)) progress = text;
      await Sleep(20);
    }
    await Screenshot(page, out, "loading");
    if (progress === null) Fail("progress: the page never said how much had come");
    if (!(await WaitForQuiet(page, 500, 30000))) Fail("progress: the menu never came");
    await Screenshot(page, out, "loaded");
    for (const pattern of [/^pathloom\.\w+\.wasm$/, /^pathloom\.\w+\.data$/, /^pathloom\.\w+\.js$/]) {
      const made = requests.filter(([path]) => pattern.test(path));
      if (made.length !== 1 || made[0][1] !== "script /") {
        Fail(`preload: the requests for ${pattern} were ${JSON.stringify(made)}`);
      }
    }
  });
}

// A page under a content security policy that forbids inline scripts (its head's preloading
// refused; WebAssembly allowed, as the game needs) still loads the game: the loader fetches the
// files itself.
async function CheckWithoutInlineScripts(browser) {
  const policy = (folder) => SetPolicy(folder, "script-src 'self' 'wasm-unsafe-eval'");
  await OnCopy(browser, "no-inline-scripts", policy, async (page, { address }) => {
    for (const domain of ["Page", "Runtime"]) await page.send(`${domain}.enable`);
    await page.send("Page.navigate", { url: address + kPage });
    if (!(await WaitForQuiet(page, 500, 30000))) {
      Fail("no inline scripts: the menu never came");
    } else if (await page.evaluate("typeof PathloomFilesRequested") !== "undefined") {
      Fail("no inline scripts: the head's script ran all the same");
    }
    await Screenshot(page, out, "no-inline-scripts");
  });
}

// What the server sends a request with these headers: status, headers and the body as it came.
function Request(address, path, headers) {
  return new Promise((done, failed) => {
    get(new URL(path, address), { headers }, (response) => {
      const chunks = [];
      response.on("data", (chunk) => chunks.push(chunk));
      response.on("end", () => done({ status: response.statusCode, headers: response.headers,
        body: Buffer.concat(chunks) }));
    }).on("error", failed);
  });
}

// The server sends the best compressed copy the browser accepts, and the file itself to one
// that accepts none; a request naming the ETag it holds gets 304 and no body.
async function CheckServing() {
  const server = await Serve(site, 0);
  const address = `http://127.0.0.1:${server.address().port}/`;
  const wasm = SiteFile(site, /^pathloom\.\w+\.wasm$/);
  const cases = [
    { path: wasm, accept: "gzip, deflate, br", coding: "br", decode: brotliDecompressSync },
    { path: wasm, accept: "gzip", coding: "gzip", decode: gunzipSync },
    { path: wasm, accept: "br;q=0, gzip", coding: "gzip", decode: gunzipSync },
    { path: wasm, accept: undefined, coding: undefined, decode: (body) => body },
    { path: "", accept: "br", coding: "br", decode: brotliDecompressSync, file: "index.html" },
  ];
  try {
    for (const { path, accept, coding, decode, file } of cases) {
      const headers = accept ? { "Accept-Encoding": accept } : {};
      const first = await Request(address, path, headers);
      const expected = readFileSync(join(site, file ?? path));
      const what = `serving /${path} to Accept-Encoding ${accept}`;
      if (first.status !== 200 || first.headers["content-encoding"] !== coding ||
          !decode(first.body).equals(expected) || !first.headers.etag) {
        Fail(`${what}: ${first.status}, ${JSON.stringify(first.headers)}`);
        continue;
      }
      const again = await Request(address, path, { ...headers, "If-None-Match": first.headers.etag });
      if (again.status !== 304 || again.body.length !== 0) {
        Fail(`${what}: again with its ETag gave ${again.status} and ${again.body.length} bytes`);
      }
    }
  } finally {
    Stop(server);
  }
}

// The page's files come compressed, and a repeat visit past the service worker revalidates the
// page (304) and takes the rest from the browser's cache: under 20 KB on the wire.
async function CheckTransfer(browser) {
  await OnCopy(browser, "transfer", kAsBuilt, async (page, { server, address }) => {
    // The status of every answer the server gives, by path.
    const answers = [];
    server.on("request", (request, response) => response.once("finish",
      () => answers.push([request.url, response.statusCode])));
    const responses = new Map();
    const bytes = new Map();
    browser.on("Network.responseReceived", ({ requestId, response }, sessionId) => {
      if (sessionId === page.sessionId) responses.set(requestId, response);
    });
    browser.on("Network.loadingFinished", ({ requestId, encodedDataLength }, sessionId) => {
      if (sessionId === page.sessionId) bytes.set(requestId, encodedDataLength);
    });
    for (const domain of ["Page", "Runtime", "Network"]) await page.send(`${domain}.enable`);
    await page.send("Network.setBypassServiceWorker", { bypass: true });
    await page.send("Page.navigate", { url: address + kPage });
    if (!(await WaitForQuiet(page, 500, 20000))) Fail("transfer: the menu never came");
    for (const response of responses.values()) {
      const path = new URL(response.url).pathname;
      const coding = Object.entries(response.headers)
        .find(([key]) => key.toLowerCase() === "content-encoding")?.[1];
      if (!path.endsWith(".png") && coding !== "br") {
        Fail(`transfer: ${path} came with Content-Encoding ${coding}`);
      }
    }
    const total = (ids) => ids.reduce((sum, id) => sum + (bytes.get(id) ?? 0), 0);
    const firstIds = [...responses.keys()];
    console.log(`First visit on the wire: ${(total(firstIds) / 1024).toFixed(1)} KB`);
    if (total(firstIds) >= 300 * 1024) Fail(`transfer: the first visit took ${total(firstIds)} bytes`);
    responses.clear();
    bytes.clear();
    await page.send("Page.navigate", { url: address + kPage });
    if (!(await WaitForQuiet(page, 500, 20000))) Fail("transfer: the repeat visit never settled");
    await Sleep(300);
    const repeatBytes = total([...responses.keys()]);
    console.log(`Repeat visit past the service worker on the wire: ${(repeatBytes / 1024)
      .toFixed(1)} KB`);
    const index = answers.filter(([path]) => path.startsWith("/?"));
    if (index.length !== 2 || index[1][1] !== 304 || repeatBytes >= 20 * 1024) {
      Fail(`transfer: the server answered the page with ${JSON.stringify(index)}, the repeat ` +
        `visit took ${repeatBytes} bytes`);
    }
  });
}

// Waits (10 s at most) for the page's service worker to be active; the names of the caches it
// sees, or null when none came.
async function ServiceWorkerReady(page) {
  return page.evaluate("Promise.race([navigator.serviceWorker.ready.then(() => caches.keys()), " +
    "new Promise((done) => setTimeout(() => done(null), 10000))])");
}

// After a first visit Chromium finds the site installable; with the server gone, a reload comes
// from the service worker and reaches the same menu as online.
async function CheckInstallAndOffline(browser) {
  await OnCopy(browser, "offline", kAsBuilt, async (page, { server, address }) => {
    for (const domain of ["Page", "Runtime"]) await page.send(`${domain}.enable`);
    await page.send("Page.navigate", { url: address + kPage });
    if (!(await WaitForQuiet(page, 700, 20000))) Fail("offline: the menu never came online");
    const online = await ReadFrame(page);
    const { installabilityErrors } = await page.send("Page.getInstallabilityErrors");
    if (installabilityErrors.length > 0) {
      Fail(`install: Chromium says ${JSON.stringify(installabilityErrors)}`);
    }
    const { errors: manifestErrors } = await page.send("Page.getAppManifest");
    if (manifestErrors.length > 0) Fail(`manifest: ${JSON.stringify(manifestErrors)}`);
    const caches = await ServiceWorkerReady(page);
    if (caches === null) {
      Fail("offline: no service worker came");
      return;
    }
    if (caches.length !== 1) Fail(`offline: the service worker keeps caches ${caches}`);
    Stop(server);
    await page.send("Page.navigate", { url: address + kPage });
    if (!(await WaitForQuiet(page, 700, 20000))) Fail("offline: the reload never reached the menu");
    await Screenshot(page, out, "offline-menu");
    const offline = await ReadFrame(page);
    writeFileSync(join(out, "offline-menu-frame.png"), offline.png);
    const different = DifferentPixels(DecodePng(online.png), DecodePng(offline.png));
    if (different !== 0) Fail(`offline: the menu differs from the online one by ${different} pixels`);
  });
}

// Has the browser look for a new service worker now and waits (10 s at most) for the one it
// finds to be taken or refused: "activated", "redundant", or "none" when the worker is the same.
async function UpdateServiceWorker(page) {
  return page.evaluate(`(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    await registration.update().catch(() => {});
    const worker = registration.installing ?? registration.waiting;
    if (!worker) return "none";
    const settled = () => worker.state === "activated" || worker.state === "redundant";
    await new Promise((done) => {
      if (settled()) done();
      worker.addEventListener("statechange", () => { if (settled()) done(); });
      setTimeout(done, 10000);
    });
    return worker.state;
  })()`);
}

// The files the page loaded, by name.
const Loaded = (page) => page.evaluate("performance.getEntriesByType('resource')" +
  ".map(({ name }) => new URL(name).pathname.slice(1))");

// A second build put in the first one's place: half put up (its service worker and the first's
// files) it is refused and the first plays on; whole, the next visit still plays the first build
// (its service worker serves it whole) while the second installs, the one after plays the
// second, whose files alone the page loads and whose cache alone is left.
async function CheckNewBuild(browser) {
  const second = join(out, "second-build");
  const page2 = join(out, "second-page");
  cpSync(resolve(options.page), page2, { recursive: true });
  const index = join(page2, "index.html");
  writeFileSync(index, readFileSync(index, "utf8").replace("<title>PATHLOOM</title>",
    "<title>PATHLOOM, second build</title>"));
  execFileSync(process.execPath, [new URL("../../scripts/web_site.mjs", import.meta.url).pathname,
    "--page", page2, "--parts", resolve(options.parts), "--out", second], { stdio: "ignore" });
  await OnCopy(browser, "new-build", kAsBuilt, async (page, { folder, address }) => {
    for (const domain of ["Page", "Runtime"]) await page.send(`${domain}.enable`);
    await page.send("Page.navigate", { url: address + kPage });
    if (!(await WaitForQuiet(page, 500, 20000))) Fail("new build: the first never came");
    const [firstCache] = await ServiceWorkerReady(page) ?? [];
    if (firstCache === undefined) {
      Fail("new build: no service worker came");
      return;
    }
    // Halfway through putting up the second build, every file of it is there but the page, still
    // the first's: the second's service worker must not take that page, nor touch the first's
    // cache.
    for (const name of readdirSync(second).filter((name) => !name.startsWith("index.html"))) {
      cpSync(join(second, name), join(folder, name));
    }
    await page.send("Page.navigate", { url: address + kPage });
    if (!(await WaitForQuiet(page, 500, 20000))) Fail("new build: the half-way visit never came");
    const halfway = [await UpdateServiceWorker(page), await page.evaluate("document.title"),
      await page.evaluate("caches.keys()")];
    if (JSON.stringify(halfway) !== JSON.stringify(["redundant", "PATHLOOM", [firstCache]])) {
      Fail(`new build: half-way put up, the new worker, the title and the caches: ${halfway}`);
    }
    // The second build goes up whole in place of the first, as a deployment does.
    rmSync(folder, { recursive: true });
    cpSync(second, folder, { recursive: true });
    await page.send("Page.navigate", { url: address + kPage });
    if (!(await WaitForQuiet(page, 500, 20000))) Fail("new build: the visit after never came");
    const during = await page.evaluate("document.title");
    const installed = await UpdateServiceWorker(page);
    const caches = await page.evaluate("caches.keys()");
    await page.send("Page.navigate", { url: address + kPage });
    if (!(await WaitForQuiet(page, 500, 20000))) Fail("new build: the second never came");
    const after = await page.evaluate("document.title");
    const secondFiles = new Set(readdirSync(second));
    const foreign = (await Loaded(page)).filter((name) => name !== "" && !secondFiles.has(name));
    if (during !== "PATHLOOM" || after !== "PATHLOOM, second build" || foreign.length > 0 ||
        installed !== "activated" || caches.length !== 1 || caches[0] === firstCache) {
      Fail(`new build: titles "${during}" then "${after}", the new worker ${installed}, ` +
        `caches ${caches} after ${firstCache}, files not of the second build ` +
        JSON.stringify(foreign));
    }
  });
}

const browser = await LaunchBrowser(options.chromium);
try {
  await CheckServing();
  await CheckProgress(browser);
  await CheckWithoutInlineScripts(browser);
  await CheckTransfer(browser);
  await CheckFailures(browser);
  await CheckInstallAndOffline(browser);
  await CheckNewBuild(browser);
} finally {
  await browser.close();
}
Finish("loading test", ` (pages in ${out})`);
