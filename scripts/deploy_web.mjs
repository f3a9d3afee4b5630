// Puts a new build of the browser version (build/web/) into the folder a web server serves, so
// that a visitor who loads the page at any moment of it gets a whole build: first the files
// whose names carry their content's hash (new names, which no page names yet), then the other
// files the page uses (the manifest, the icons), then the page, then the service worker, each
// written beside its place under a name beginning with a dot and renamed into it (a rename is
// atomic: a file is either the old one or the new one, never half of either). Last, the hashed
// files of builds older than the one replaced go: a page of that build still open may yet ask
// for its own.
//
// node scripts/deploy_web.mjs --from build/web --to /srv/pathloom/web
import {
  closeSync, existsSync, fsyncSync, mkdirSync, openSync, readFileSync, readdirSync, renameSync,
  rmSync, writeSync,
} from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { parseArgs } from "node:util";

// A name carrying its content's hash, with or without a compressed copy's suffix.
const kHashed = /^[\w-]+\.([0-9a-f]{16})\.(js|css|wasm|data)(\.br|\.gz)?$/;
// The files that name the others, put up last, in this order.
const kLast = ["index.html", "sw.js"];

// The plain name a file is a copy of ("sw.js.br" is a copy of "sw.js").
const Plain = (name) => name.replace(/\.(br|gz)$/, "");

// The files the service worker in a folder lists (its build), or none when there is none.
function ListedBy(folder) {
  const worker = join(folder, "sw.js");
  if (!existsSync(worker)) return new Set();
  const listed = /const kFiles = (\{[^}]*\});/.exec(readFileSync(worker, "utf8"));
  return new Set(listed ? Object.keys(JSON.parse(listed[1])) : []);
}

// Writes bytes to the folder under the name through a hidden file renamed into place, synced
// first so that the rename never shows a file the disk does not hold whole.
function PutFile(folder, name, bytes) {
  const hidden = join(folder, `.deploy-${name}`);
  const descriptor = openSync(hidden, "w", 0o644);
  try {
    writeSync(descriptor, bytes);
    fsyncSync(descriptor);
  } finally {
    closeSync(descriptor);
  }
  renameSync(hidden, join(folder, name));
}

// The steps of putting the build in from into the folder to, in order: each { what, name, Run }.
function DeploySteps(from, to) {
  const entries = readdirSync(from, { withFileTypes: true })
    .filter(({ name }) => !name.startsWith("."));
  const folder = entries.find((entry) => !entry.isFile());
  if (folder) {
    throw new Error(`deploy_web: ${join(from, folder.name)} is not a file: a build holds ` +
      "files only");
  }
  const names = entries.map(({ name }) => name);
  const group = (name) => kHashed.test(name) ? 0 : kLast.includes(Plain(name)) ?
    2 + kLast.indexOf(Plain(name)) : 1;
  // Within a group a file's compressed copies go before it, so that a plain name present means
  // its copies are too.
  const ordered = names.sort((a, b) => group(a) - group(b) || Plain(a).localeCompare(Plain(b)) ||
    (b !== Plain(b)) - (a !== Plain(a)) || a.localeCompare(b));
  const steps = [];
  for (const name of ordered) {
    const bytes = readFileSync(join(from, name));
    const there = join(to, name);
    // A hashed name already there holds these very bytes.
    if (kHashed.test(name) && existsSync(there)) continue;
    if (!kHashed.test(name) && existsSync(there) && readFileSync(there).equals(bytes)) continue;
    steps.push({ what: "put", name, Run: () => PutFile(to, name, bytes) });
  }
  // Kept: this build's files and the one's it replaces.
  const kept = new Set([...names.map(Plain), ...ListedBy(to)]);
  for (const name of readdirSync(to)) {
    if (kHashed.test(name) && !kept.has(Plain(name))) {
      steps.push({ what: "remove", name, Run: () => rmSync(join(to, name)) });
    }
  }
  return steps;
}

// Deploys the build in from into the folder to (made when missing); afterStep(step), when
// given, is awaited after each step (the tests look at the site then). Resolves to the steps.
export async function DeployWeb(from, to, afterStep = async () => {}) {
  if (!existsSync(join(from, "index.html")) || !existsSync(join(from, "sw.js"))) {
    throw new Error(`deploy_web: ${from} is not a build of the browser version (no index.html ` +
      "and sw.js)");
  }
  mkdirSync(to, { recursive: true });
  const steps = DeploySteps(from, to);
  for (const step of steps) {
    step.Run();
    await afterStep(step);
  }
  return steps;
}

// node scripts/deploy_web.mjs --from DIR --to DIR
if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const { values } = parseArgs({ options: { from: { type: "string" }, to: { type: "string" } } });
  if (!values.from || !values.to) {
    console.error("usage: node scripts/deploy_web.mjs --from BUILD_DIR --to SERVED_DIR");
    process.exit(2);
  }
  try {
    const steps = await DeployWeb(values.from, values.to);
    const put = steps.filter(({ what }) => what === "put").length;
    console.log(`deploy_web: ${put} files put in ${values.to}, ${steps.length - put} removed`);
  } catch (error) {
    console.error(error.message);
    process.exit(1);
  }
}
