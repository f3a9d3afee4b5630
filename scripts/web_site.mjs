// Assembles the browser version's site from the page's sources and the built parts: the scripts,
// the style sheets, the game and its assets under names that carry their content's hash (the
// page's own scripts joined into one, without their comments), the page naming them, the
// service worker with the list of the build's files, gzip and brotli copies to serve, and the
// list of every file served with its type, caching and encodings (files.json, written last).
//
// node scripts/web_site.mjs --page web/ --parts BUILT/ --out build/web/
//   --page DIR   index.html and what it names (scripts, style sheets, the manifest, the service
//                worker sw.js)
//   --parts DIR  the built files (pathloom.js, .wasm, .data, the icons, favicon.ico)
import { existsSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { extname, join } from "node:path";
import { parseArgs } from "node:util";
import { brotliCompressSync, constants, gzipSync } from "node:zlib";

import { Smaller } from "./script_text.mjs";
import { ContentTypeOf, ETagOf, kListName, Sha256 } from "./web_files.mjs";

const { values: options } = parseArgs({
  options: { page: { type: "string" }, parts: { type: "string" }, out: { type: "string" } },
});
for (const name of ["page", "parts", "out"]) {
  if (!options[name]) {
    console.error(`web_site: --${name} DIR is needed`);
    process.exit(2);
  }
}

// What a hashed name looks like: the name, 16 hexadecimal digits of the hash, the extension.
const kHashedName = /^[\w-]+\.[0-9a-f]{16}\.(js|css|wasm|data)$/;
// Files the page loads once and never again under that name get the hash in their name.
const kHashed = new Set([".js", ".css", ".wasm", ".data"]);
// Served beside the page without being named by it: the favicon hosts and crawlers ask for.
const kAlsoServed = ["favicon.ico"];

// The bytes of a file the page names, from the page's sources or the built parts.
function Read(name) {
  for (const folder of [options.page, options.parts]) {
    const path = join(folder, name);
    if (existsSync(path)) return readFileSync(path);
  }
  console.error(`web_site: ${name} is named by the page but is in neither ${options.page} ` +
    `nor ${options.parts}`);
  process.exit(1);
}

// The local files a text names in src="..." and href="..." (not addresses of other sites).
const Named = (text) =>
  [...text.matchAll(/\b(?:src|href)="([^":/?#]+)"/g)].map(([, name]) => name);

// The page's own scripts, each a topic of its own in web/, named one after another in plain
// lines <script defer src="NAME.js"></script>: served as one file, their texts joined in that
// order under the last one's name (page.js), so that a phone's link makes one request for them
// and not one each. Each is a plain script whose one global is a var, and each begins with
// "use strict", so joined they run as they would apart.
const kScriptLine = /^<script defer src="([^":/?#]+\.js)"><\/script>$/;
const joined = new Map();

// The page with each run of such lines made one line naming the joined file.
function JoinScripts(text) {
  const lines = text.split("\n");
  const kept = [];
  for (let i = 0; i < lines.length;) {
    let end = i;
    while (end < lines.length && kScriptLine.test(lines[end])) end += 1;
    if (end - i < 2) {
      kept.push(lines[i]);
      i += 1;
      continue;
    }
    const names = lines.slice(i, end).map((line) => kScriptLine.exec(line)[1]);
    joined.set(names.at(-1), Buffer.concat(names.map((name) => Read(name))));
    kept.push(lines[end - 1]);
    i = end;
  }
  return kept.join("\n");
}

// The page, and every file it names, its manifest names, or is served beside it.
let page = JoinScripts(readFileSync(join(options.page, "index.html"), "utf8"));
const manifest = JSON.parse(Read("manifest.webmanifest").toString("utf8"));
const sources = [...new Set([...Named(page), ...manifest.icons.map(({ src }) => src),
  ...kAlsoServed])];

// Each file under the name it is served by; the page's own scripts (of --page, joined or not)
// without their comments and blanks (scripts/script_text.mjs).
const files = new Map();
for (const name of sources) {
  const extension = extname(name);
  const own = extension === ".js" && (joined.has(name) || existsSync(join(options.page, name)));
  const whole = joined.get(name) ?? Read(name);
  const bytes = own ? Buffer.from(Smaller(whole.toString("utf8"), name), "utf8") : whole;
  const served = kHashed.has(extension) ?
    `${name.slice(0, -extension.length)}.${Sha256(bytes).slice(0, 16)}${extension}` : name;
  files.set(name, { served, bytes });
}

// The page names the served files, and gives each data-file its size for the progress shown.
page = page.replace(/\b(src|href)="([^":/?#]+)"/g,
  (all, attribute, name) => `${attribute}="${files.get(name).served}"`);
page = page.replace(/\bdata-file="([^"]+)"/g,
  (all, name) => `${all} data-size="${files.get(name).bytes.length}"`);
// Every file of the site by its served name.
const site = new Map([["index.html", Buffer.from(page, "utf8")]]);
for (const { served, bytes } of files.values()) site.set(served, bytes);

// The service worker knows every file of this build and its hash; the build is named after them.
const listed =
  Object.fromEntries([...site].map(([name, bytes]) => [name, Sha256(bytes)]));
const build = Sha256(JSON.stringify(listed)).slice(0, 16);
// The service worker's source, which gets the list after its "use strict".
const worker = readFileSync(join(options.page, "sw.js"), "utf8");
const strict = '"use strict";\n';
if (!worker.includes(strict)) {
  console.error(`web_site: ${join(options.page, "sw.js")} has no line ${strict.trim()}`);
  process.exit(1);
}
const after = worker.indexOf(strict) + strict.length;
site.set("sw.js", Buffer.from(worker.slice(0, after) +
  `const kBuild = "${build}";\nconst kFiles = ${JSON.stringify(listed, null, 1)};\n` +
  worker.slice(after), "utf8"));

// Files of earlier builds go, with every compressed copy.
mkdirSync(options.out, { recursive: true });
for (const name of readdirSync(options.out)) {
  const plain = name.replace(/\.(gz|br)$/, "");
  if ((kHashedName.test(plain) && !site.has(plain)) || plain !== name) {
    rmSync(join(options.out, name));
  }
}

// How each file is cached: for good under a hashed name, else checked again at every use.
const CacheControlOf = (name) =>
  kHashedName.test(name) ? "public, max-age=31536000, immutable" : "no-cache";
// One encoding's entry in the list.
const Listed = (file, bytes) => ({ file, sha256: Sha256(bytes), etag: ETagOf(Sha256(bytes)) });

// Every file, and beside each one that compresses a .gz and a .br copy (PNG is compressed
// already), each listed.
const list = { version: 1, files: {} };
for (const [name, bytes] of site) {
  writeFileSync(join(options.out, name), bytes);
  const entry = { type: ContentTypeOf(name), cacheControl: CacheControlOf(name),
    encodings: { identity: Listed(name, bytes) } };
  list.files[name] = entry;
  if (extname(name) === ".png") continue;
  const copies = {
    gz: gzipSync(bytes, { level: 9 }),
    br: brotliCompressSync(bytes, { params: {
      [constants.BROTLI_PARAM_QUALITY]: constants.BROTLI_MAX_QUALITY,
      [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length } }),
  };
  for (const [suffix, compressed] of Object.entries(copies)) {
    if (compressed.length < bytes.length) {
      writeFileSync(join(options.out, `${name}.${suffix}`), compressed);
      entry.encodings[suffix === "gz" ? "gzip" : "br"] = Listed(`${name}.${suffix}`, compressed);
    }
  }
}
// Last, so that a server reading the folder meanwhile never lists a file not yet written.
writeFileSync(join(options.out, kListName), `${JSON.stringify(list, null, 1)}\n`);
console.log(`web_site: build ${build}, ${site.size} files in ${options.out}`);
