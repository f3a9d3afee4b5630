// A new build put up with scripts/deploy_web.mjs over the one nginx serves (deploy/nginx/),
// looked at after every step of it as a first-time visitor would: the page and every file it
// names, and every file its service worker lists, are there with the bytes their hashes name,
// in each encoding; and the page, loaded in Chromium, reaches the game's menu with no failure
// shown. The new build differs from the old in its wasm and one of its scripts, so a page put
// up before its files would name files not yet there.
//
// node tests/web/deploy_test.mjs --site DIR --page DIR --parts DIR --chromium PATH --out DIR
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import {
  appendFileSync, cpSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync,
} from "node:fs";
import { connect } from "node:http2";
import { join, resolve } from "node:path";
import { brotliDecompressSync, gunzipSync } from "node:zlib";

import { DeployWeb } from "../../scripts/deploy_web.mjs";
import { LaunchBrowser } from "./devtools.mjs";
import { StartNginx } from "./nginx.mjs";
import { Screenshot, WaitForQuiet } from "./page_input.mjs";
import { Fail, Finish, TestOptions } from "./test_run.mjs";
import { MakeCertificates } from "./tls.mjs";

const options = TestOptions("deploy_test", ["site", "page", "parts", "out"]);
const out = resolve(options.out);
rmSync(out, { recursive: true, force: true });
mkdirSync(out, { recursive: true });
const served = join(out, "served");

const Sha256 = (bytes) => createHash("sha256").update(bytes).digest("hex");

// A second build: the page's title and one of its scripts changed, and a custom section (which
// the game never reads) added to the end of the wasm, so both get new hashed names.
function SecondBuild() {
  const page = join(out, "second-page");
  const parts = join(out, "second-parts");
  const build = join(out, "second-build");
  cpSync(resolve(options.page), page, { recursive: true });
  cpSync(resolve(options.parts), parts, { recursive: true });
  // A statement, not a comment: the site leaves comments out of the scripts it serves.
  appendFileSync(join(page, "page.js"), "void \"The second build.\";\n");
  const index = join(page, "index.html");
  writeFileSync(index, readFileSync(index, "utf8").replace("<title>PATHLOOM</title>",
    "<title>PATHLOOM, second build</title>"));
  const name = Buffer.from("second");
  appendFileSync(join(parts, "pathloom.wasm"),
    Buffer.from([0, name.length + 2, name.length, ...name, 1]));
  execFileSync(process.execPath, [new URL("../../scripts/web_site.mjs", import.meta.url).pathname,
    "--page", page, "--parts", parts, "--out", build], { stdio: "ignore" });
  return build;
}

// One GET over HTTP/2; resolves to its status and its body, decoded.
function Get(session, path, encoding) {
  return new Promise((done, failed) => {
    const stream = session.request({ ":path": path, "accept-encoding": encoding });
    const chunks = [];
    let headers = {};
    stream.on("response", (received) => { headers = received; });
    stream.on("data", (chunk) => chunks.push(chunk));
    stream.on("end", () => {
      const body = Buffer.concat(chunks);
      const coding = headers["content-encoding"];
      done({ status: headers[":status"], body: coding === "br" ? brotliDecompressSync(body) :
        coding === "gzip" ? gunzipSync(body) : body });
    });
    stream.on("error", failed);
    stream.setTimeout(10000, () => stream.destroy(new Error(`${path}: no answer within 10 s`)));
  });
}

// What is wrong with the site as a visitor fetches it now, in each encoding: the page, every
// file it names and every file its service worker lists but the page (a new worker meeting
// the old page refuses it, as it must) must be there with the bytes their names' and the
// list's hashes give.
async function SiteProblems(nginx, tls) {
  const session = connect(nginx.address, { ca: readFileSync(tls.ca) });
  const problems = [];
  try {
    for (const encoding of ["br", "gzip", "identity"]) {
      const page = await Get(session, "/", encoding);
      const worker = await Get(session, "/sw.js", encoding);
      const listed = JSON.parse(/const kFiles = (\{[^}]*\});/.exec(worker.body)?.[1] ?? "{}");
      const named = [...page.body.toString().matchAll(/\b(?:src|href)="([^":/?#]+)"/g)]
        .map(([, name]) => name);
      for (const name of new Set([...named, ...Object.keys(listed)])) {
        if (name === "index.html") continue;
        const { status, body } = await Get(session, `/${name}`, encoding);
        const hash = /\.([0-9a-f]{16})\.\w+$/.exec(name)?.[1];
        if (status !== 200 || (hash && !Sha256(body).startsWith(hash)) ||
            (listed[name] && listed[name] !== Sha256(body))) {
          problems.push(`${name} (${encoding}): ${status}, ${body.length} bytes`);
        }
      }
    }
  } finally {
    session.close();
  }
  return problems;
}

// The page loaded by a first-time visitor: the game's menu reached, no failure shown; the
// page's title, or what went wrong.
async function LoadPage(browser, nginx, name) {
  const page = await browser.openPage(true);
  try {
    await page.send("Page.navigate", { url: nginx.address });
    const settled = await WaitForQuiet(page, 500, 20000);
    const { title, text, frames } = await page.evaluate("({ title: document.title, text: " +
      "document.body.innerText, frames: globalThis.Module?.pathloom?.timing?.frames ?? 0 })");
    if (!settled || text.includes("PATHLOOM stopped") || frames === 0) {
      await Screenshot(page, out, `page-deploy-${name}`);
      return { problem: `${settled ? "" : "never settled, "}${frames} frames, shows ` +
        JSON.stringify(text.slice(0, 200)) };
    }
    return { title };
  } finally {
    await page.close();
  }
}

const tls = MakeCertificates(out);
await DeployWeb(resolve(options.site), served);
const second = SecondBuild();
const firstFiles = readdirSync(served);
// No hall of fame stands behind this nginx: the page's API requests fail and it plays alone.
const nginx = await StartNginx({ folder: join(out, "nginx"), site: served,
  servers: ["127.0.0.1:9"], tls });
const browser = await LaunchBrowser(options.chromium,
  { more: [`--ignore-certificate-errors-spki-list=${tls.spki}`] });
try {
  const seen = [];
  const Look = async (name) => {
    const problems = await SiteProblems(nginx, tls);
    const { title, problem } = await LoadPage(browser, nginx, name.replaceAll(/\W/g, "-"));
    if (problems.length > 0 || problem) {
      Fail(`after ${name}: ${[...problems, problem].filter(Boolean).join("; ")}`);
    }
    seen.push(title);
  };
  await Look("the first build");
  const steps = await DeployWeb(second, served, ({ what, name }) => Look(`${what} ${name}`));
  const left = readdirSync(served);
  const firstGone = firstFiles.filter((name) => !left.includes(name));
  const secondMissing = readdirSync(second).filter((name) => !left.includes(name));
  if (steps.length < 8 || seen.at(0) !== "PATHLOOM" || seen.at(-1) !== "PATHLOOM, second build" ||
      firstGone.length > 0 || secondMissing.length > 0 || left.some((name) =>
      name.startsWith("."))) {
    Fail(`the deploy: ${steps.length} steps, titles ${JSON.stringify(seen)}, of the first ` +
      `build gone ${firstGone}, of the second missing ${secondMissing}, left ${left}`);
  }
  console.log(`deploy_test: the site was whole after each of ${steps.length} steps`);

  // The same build put up again puts nothing and removes the first build's own files, two
  // builds back now.
  const again = await DeployWeb(second, served);
  const last = readdirSync(served).sort();
  const expected = readdirSync(second).sort();
  const done = again.map(({ what, name }) => `${what} ${name}`);
  if (again.some(({ what }) => what === "put") ||
      JSON.stringify(last) !== JSON.stringify(expected)) {
    Fail(`the same build again: ${JSON.stringify(done)}, leaving ${last}`);
  }
} finally {
  await browser.close();
  await nginx.Stop();
}
Finish("deploy test", ` (the served folder and nginx's files in ${out})`);
