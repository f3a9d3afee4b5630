// pathloom-server for the browser tests: started on a free port with the browser build, a
// database in the test's folder and the deal's clock fixed, and stopped again.
import { spawn } from "node:child_process";
import { closeSync, openSync } from "node:fs";
import { createServer } from "node:net";
import { join, resolve } from "node:path";

import { Sleep } from "./page_input.mjs";

// A port no one listens on now.
export function FreePort() {
  return new Promise((done, failed) => {
    const probe = createServer();
    probe.once("error", failed);
    probe.listen(0, "127.0.0.1", () => {
      const { port } = probe.address();
      probe.close(() => done(port));
    });
  });
}

// Starts the server (options: server, site, assets) on the port with its database in folder out
// and the deal's clock dealClock; resolves once it answers, to the child, its exit and its port.
// Its standard error (a log line a request) goes to server-errors.txt in folder out.
export async function StartServer(options, out, dealClock, port) {
  const log = openSync(join(out, "server-errors.txt"), "a");
  const child = spawn(resolve(options.server), [
    "--listen", `127.0.0.1:${port}`, "--database", join(out, "hall-of-fame.sqlite"),
    "--web", resolve(options.site), "--deal-clock", String(dealClock),
    "--data", resolve(options.assets),
  ], { stdio: ["ignore", "ignore", log] });
  closeSync(log);
  const exited = new Promise((done) => child.once("exit", done));
  for (let i = 0; i < 100; ++i) {
    try {
      const response = await fetch(`http://127.0.0.1:${port}/api/deal`);
      if (response.ok) return { child, exited, port };
    } catch {
      // Not listening yet.
    }
    if (child.exitCode !== null) break;
    await Sleep(100);
  }
  child.kill("SIGKILL");
  throw new Error("pathloom-server did not start");
}

export async function StopServer({ child, exited }) {
  child.kill("SIGTERM");
  await exited;
}
