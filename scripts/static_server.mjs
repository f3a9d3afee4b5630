// A small static web server for the browser version: one folder, 127.0.0.1 only, GET and HEAD.
// Each name in the build's list (files.json, scripts/web_files.mjs) goes out as the list says:
// its best precompressed copy the browser accepts, its type, its Cache-Control, and its ETag, so
// that a repeat visit gets 304 Not Modified; any other file goes out plain, checked again at
// every use. The list is read at each request, so a build put up in place is served at once.
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import { join, normalize, sep } from "node:path";
import { pathToFileURL } from "node:url";

import { ContentTypeOf, EncodingsToTry, kListName, Sha256 } from "./web_files.mjs";

// The folder's list, or an empty one when it has none that can be read.
async function ListOf(root) {
  try {
    return JSON.parse(await readFile(join(root, kListName), "utf8")).files ?? {};
  } catch {
    return {};
  }
}

// The answer's body and headers for a file of the folder (its name relative to it), or null
// when the folder has none of it.
async function Find(root, name, acceptEncoding) {
  const list = await ListOf(root);
  const listed = Object.hasOwn(list, name) ? list[name] : null;
  const tries = listed ? EncodingsToTry(listed, acceptEncoding)
    : [{ coding: "identity", file: name }];
  for (const { coding, file, sha256, etag } of tries) {
    // A listed file is one of the folder itself, never a path leading elsewhere.
    if (listed && !/^[\w-][\w.-]*$/.test(file ?? "")) continue;
    let body;
    try {
      body = await readFile(join(root, file));
    } catch {
      continue;  // no such copy: the next one
    }
    // The list's validator and caching hold only for the bytes it lists.
    const sound = listed && Sha256(body) === sha256;
    const headers = { "Content-Type": listed ? listed.type : ContentTypeOf(name),
      "Cache-Control": sound ? listed.cacheControl : "no-cache" };
    if (sound) headers.ETag = etag;
    if (listed) headers.Vary = "Accept-Encoding";
    if (coding !== "identity") headers["Content-Encoding"] = coding;
    return { body, headers };
  }
  return null;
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
    const found = await Find(root, file.slice(root.length), request.headers["accept-encoding"]);
    if (!found) {
      response.writeHead(404, { "Content-Type": "text/plain" }).end("not found\n");
      return;
    }
    const { body, headers } = found;
    const known = (request.headers["if-none-match"] ?? "").split(",")
      .map((tag) => tag.trim().replace(/^W\//, ""));
    if (headers.ETag && (known.includes(headers.ETag) || known.includes("*"))) {
      response.writeHead(304, headers).end();
      return;
    }
    response.writeHead(200, { ...headers, "Content-Length": body.length });
    response.end(request.method === "HEAD" ? undefined : body);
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
