// A small static web server for the browser version: one folder, 127.0.0.1 only, GET and HEAD,
// each file sent as its precompressed .br or .gz copy when the browser accepts that, with an ETag
// so that a repeat visit gets 304 Not Modified, and files with a content hash in their name
// cached for good.
import { createHash } from "node:crypto";
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import { extname, join, normalize, sep } from "node:path";
import { pathToFileURL } from "node:url";

const kTypes = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8", ".wasm": "application/wasm",
  ".data": "application/octet-stream", ".css": "text/css; charset=utf-8",
  ".png": "image/png", ".ico": "image/x-icon", ".webmanifest": "application/manifest+json",
};

// A name that carries its content's hash (pathloom.0123456789abcdef.wasm) never changes content.
const kHashedName = /\.[0-9a-f]{16}\.[a-z]+$/;

// The copies a browser accepts, best first, from its Accept-Encoding header ("br;q=0" refuses).
function AcceptedCopies(header = "") {
  const accepted = new Set(header.split(",").map((part) => part.trim().split(";"))
    .filter(([, q]) => !q || !/^\s*q=0(\.0*)?\s*$/.test(q)).map(([coding]) => coding.trim()));
  return [["br", ".br"], ["gzip", ".gz"]].filter(([coding]) => accepted.has(coding));
}

// The file's best copy the browser accepts: its bytes and the encoding they are in.
async function ReadBest(file, acceptEncoding) {
  for (const [coding, suffix] of AcceptedCopies(acceptEncoding)) {
    try {
      return { body: await readFile(file + suffix), coding };
    } catch {
      // No such copy: the next one.
    }
  }
  return { body: await readFile(file), coding: null };
}

// Serves folder on 127.0.0.1:port (0 picks a free port); resolves to the listening server.
export function Serve(folder, port) {
  const root = normalize(folder + sep);
  const server = createServer(async (request, response) => {
    if (request.method !== "GET" && request.method !== "HEAD") {
      response.writeHead(405, { Allow: "GET, HEAD" }).end();
      return;
    }
    let path;
    try {
      path = decodeURIComponent(new URL(request.url, "http://localhost").pathname);
    } catch {
      response.writeHead(400).end();
      return;
    }
    if (path.endsWith("/")) path += "index.html";
    // Only files inside the folder: a path that climbs out of it is not found.
    const file = normalize(join(root, path));
    if (!file.startsWith(root) || path.includes("\0")) {
      response.writeHead(404).end();
      return;
    }
    try {
      const { body, coding } = await ReadBest(file, request.headers["accept-encoding"]);
      const headers = {
        "Content-Type": kTypes[extname(file)] || "application/octet-stream",
        "Cache-Control": kHashedName.test(file) ? "public, max-age=31536000, immutable" :
          "no-cache",
        ETag: `"${createHash("sha256").update(body).digest("base64url").slice(0, 22)}"`,
        Vary: "Accept-Encoding",
      };
      if (coding) headers["Content-Encoding"] = coding;
      const known = (request.headers["if-none-match"] ?? "").split(",").map((tag) => tag.trim());
      if (known.includes(headers.ETag)) {
        response.writeHead(304, headers).end();
        return;
      }
      response.writeHead(200, { ...headers, "Content-Length": body.length });
      response.end(request.method === "HEAD" ? undefined : body);
    } catch {
      response.writeHead(404, { "Content-Type": "text/plain" }).end("not found\n");
    }
  });
  // No request may take long to arrive.
  server.headersTimeout = 10000;
  server.requestTimeout = 10000;
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, "127.0.0.1", () => resolve(server));
  });
}

// node static_server.mjs FOLDER PORT: serves until stopped.
if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [folder, port] = process.argv.slice(2);
  const server = await Serve(folder, Number(port)).catch((error) => {
    console.error(`static_server: cannot serve on 127.0.0.1:${port}: ${error.message}`);
    process.exit(1);
  });
  const address = `http://127.0.0.1:${server.address().port}/`;
  console.log(`PATHLOOM is at ${address} (Ctrl+C stops the server)`);
}
