// pathloom-server processes for the browser tests and the benchmarks: started on a free port of
// 127.0.0.1, waited for until they answer, and stopped.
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

// Starts the server program with its options on 127.0.0.1:port (a free one when port is 0),
// prefixed by the command given (["taskset", "-c", "0,1"]), its standard error (a log line a
// request) added to the file log, or dropped when there is none; resolves once GET /api/deal
// answers, to { child, exited, port }.
export async function StartHallServer(program, serverOptions, port = 0, prefix = [],
  log = null) {
  const listen = port || await FreePort();
  const command = [...prefix, resolve(program), "--listen", `127.0.0.1:${listen}`,
    ...serverOptions];
  const errors = log === null ? "ignore" : openSync(log, "a");
  const child = spawn(command[0], command.slice(1), { stdio: ["ignore", "ignore", errors] });
  if (log !== null) closeSync(errors);
  const exited = new Promise((done) => child.once("exit", done));
  for (let i = 0; i < 100; ++i) {
    try {
      const response = await fetch(`http://127.0.0.1:${listen}/api/deal`);
      if (response.ok) return { child, exited, port: listen };
    } catch {
      // Not listening yet.
    }
    if (child.exitCode !== null) break;
    await Sleep(100);
  }
  child.kill("SIGKILL");
  throw new Error(`pathloom-server did not start: ${command.join(" ")}${log === null ? "" :
    ` (its errors in ${log})`}`);
}

// Starts the server (options: server, site, assets) on the port with the browser build, its
// database in folder out and the deal's clock dealClock, its standard error in
// server-errors.txt there; resolves once it answers.
export const StartServer = (options, out, dealClock, port) => StartHallServer(options.server, [
  "--database", join(out, "hall-of-fame.sqlite"), "--web", resolve(options.site),
  "--deal-clock", String(dealClock), "--data", resolve(options.assets),
], port, [], join(out, "server-errors.txt"));

// Stops a server started here with the signal (SIGTERM, or SIGKILL for a crash).
export async function StopServer({ child, exited }, signal = "SIGTERM") {
  child.kill(signal);
  await exited;
}
