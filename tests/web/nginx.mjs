// Debian's nginx for the deployment's tests and benchmarks: the repository's site
// (deploy/nginx/, filled by scripts/nginx_site.mjs) in a main configuration of the test's own,
// with its pid, logs and temporary files in the test's folder, in the foreground as the test's
// child, stopped at the end.
import { spawn } from "node:child_process";
import { chmodSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { connect } from "node:net";
import { join } from "node:path";

import { NginxSite } from "../../scripts/nginx_site.mjs";
import { FreePort } from "./hall_server.mjs";
import { Sleep } from "./page_input.mjs";

// Whether something listens on 127.0.0.1:port.
const Listening = (port) => new Promise((done) => {
  const socket = connect(port, "127.0.0.1");
  socket.once("connect", () => socket.end(() => done(true)));
  socket.once("error", () => done(false));
});

// Starts nginx serving the folder site and passing /api/ to servers (["127.0.0.1:PORT", ...]),
// with the TLS files of MakeCertificates, on a free port of 127.0.0.1; folder keeps its
// configuration and logs. workers: nginx's worker processes; prefix: a command it runs under
// (taskset). Resolves to { port, address, accessLog, child, Stop() }.
export async function StartNginx({ folder, site, servers, tls, workers = 1, prefix = [] }) {
  mkdirSync(folder, { recursive: true });
  const port = await FreePort();
  const accessLog = join(folder, "access.log");
  const siteFile = join(folder, "pathloom.conf");
  writeFileSync(siteFile, NginxSite({ listen: `127.0.0.1:${port}`, serverName: "localhost",
    certificate: tls.certificate, certificateKey: tls.key, site, accessLog, servers }));
  const main = join(folder, "nginx.conf");
  writeFileSync(main, [
    "load_module /usr/lib/nginx/modules/ngx_http_brotli_static_module.so;",
    `worker_processes ${workers};`, `pid ${join(folder, "nginx.pid")};`,
    `error_log ${join(folder, "error.log")} warn;`, "daemon off;",
    "events { worker_connections 4096; }",
    "http {",
    ...["client_body", "proxy", "fastcgi", "uwsgi", "scgi"].map((name) =>
      `  ${name}_temp_path ${join(folder, `${name}-temp`)};`),
    "  sendfile on;", "  tcp_nopush on;", `  include ${siteFile};`, "}", ""].join("\n"));
  // The workers run as nobody when nginx starts as root: they reach their files through this.
  chmodSync(folder, 0o755);
  const command = [...prefix, "nginx", "-c", main, "-p", folder];
  const child = spawn(command[0], command.slice(1), { stdio: ["ignore", "ignore", "pipe"] });
  let said = "";
  child.stderr.on("data", (chunk) => { said += chunk; });
  const exited = new Promise((done) => child.once("exit", done));
  for (let i = 0; i < 100 && child.exitCode === null; ++i) {
    if (await Listening(port)) {
      return {
        port, address: `https://localhost:${port}/`, accessLog, child,
        async Stop() {
          child.kill("SIGTERM");
          await exited;
        },
      };
    }
    await Sleep(100);
  }
  child.kill("SIGKILL");
  await exited;
  let log = "";
  try {
    log = readFileSync(join(folder, "error.log"), "utf8");
  } catch {
    // No log written.
  }
  throw new Error(`nginx did not start: ${said}${log}`);
}
