// A small static web server for the browser version: one folder, 127.0.0.1 only, GET and HEAD.
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import { extname, join, normalize, sep } from "node:path";
import { pathToFileURL } from "node:url";

const kTypes = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8", ".wasm": "application/wasm",
  ".data": "application/octet-stream", ".css": "text/css; charset=utf-8",
  ".png": "image/png", ".ico": "image/x-icon",
};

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
      const body = await readFile(file);
      response.writeHead(200, {
        "Content-Type": kTypes[extname(file)] || "application/octet-stream",
        "Content-Length": body.length, "Cache-Control": "no-cache",
      });
      response.end(request.method === "HEAD" ? undefined : body);
    } catch {
      response.writeHead(404, { "Content-Type": "text/plain" }).end("not found\n");
    }
  });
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
