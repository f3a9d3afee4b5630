// The browser build's list of files, files.json, shared by the programs that write and serve the
// build: scripts/web_site.mjs writes it, scripts/static_server.mjs (and pathloom-server, in C++)
// serve each listed name as it says. For each name: its content type, its Cache-Control, and for
// each encoding (br, gzip, identity) the file that holds it, its SHA-256 and its strong ETag.
//
// { "version": 1, "files": { "index.html": { "type": "text/html; charset=utf-8",
//   "cacheControl": "no-cache", "encodings": { "br": { "file": "index.html.br",
//   "sha256": "<64 hex digits>", "etag": "\"<32 hex digits>\"" }, "gzip": {...},
//   "identity": { "file": "index.html", ... } } }, ... } }
import { createHash } from "node:crypto";
import { extname } from "node:path";

// The list's name in the build's folder.
export const kListName = "files.json";

// Content types by extension.
const kTypes = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8", ".wasm": "application/wasm",
  ".data": "application/octet-stream", ".css": "text/css; charset=utf-8",
  ".png": "image/png", ".svg": "image/svg+xml", ".ico": "image/x-icon",
  ".webmanifest": "application/manifest+json", ".json": "application/json",
  ".txt": "text/plain; charset=utf-8",
};

// The content type of a file by its name.
export const ContentTypeOf = (name) => kTypes[extname(name)] ?? "application/octet-stream";

// The hexadecimal SHA-256 of bytes.
export const Sha256 = (bytes) => createHash("sha256").update(bytes).digest("hex");

// The strong ETag of bytes of that digest.
export const ETagOf = (sha256) => `"${sha256.slice(0, 32)}"`;

// The weight (q-value, 0 to 1) an Accept-Encoding header gives a coding, or -1 when it names
// neither it nor "*". A part whose weight cannot be read is ignored.
function WeightOf(header, coding) {
  let named = -1;
  let any = -1;
  for (const part of header.split(",")) {
    const [name, ...parameters] = part.split(";").map((text) => text.trim());
    let weight = 1;
    if (parameters.length > 0) {
      const q = /^q=(0(\.\d{0,3})?|1(\.0{0,3})?)$/i.exec(parameters[0]);
      if (!q) continue;
      weight = Number(q[1]);
    }
    const lower = name.toLowerCase();
    if (lower === coding || (coding === "gzip" && lower === "x-gzip")) named = Math.max(named, weight);
    if (lower === "*") any = Math.max(any, weight);
  }
  return named >= 0 ? named : any;
}

// The encodings of a listed file to try, best first: those the client accepts by weight (br
// before gzip on equal weight), unless it weighs identity higher, then identity in any case.
export function EncodingsToTry(listed, acceptEncoding = "") {
  const weighed = ["br", "gzip"].filter((coding) => listed.encodings[coding])
    .map((coding) => [WeightOf(acceptEncoding, coding), coding])
    .filter(([weight]) => weight > 0).sort(([a], [b]) => b - a);
  const identity = WeightOf(acceptEncoding, "identity");
  const order = [];
  for (const [weight, coding] of weighed) {
    if (identity > weight) break;
    order.push(coding);
  }
  return [...order, "identity"].map((coding) => ({ coding, ...listed.encodings[coding] }));
}
