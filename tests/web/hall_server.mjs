// The real pathloom-server for the browser tests: started on a free port with the browser build,
// an SQLite file and a fixed deal clock, and stopped again.
import { spawn } from "node:child_process";
import { createServer } from "node:net";
import { resolve } from "node:path";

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

// Starts pathloom-server (the program server) on the port with the browser build in site, the
// database file and the deal's clock fixed, the replays on the assets; resolves once it answers,
// to the child, its exit and its port.
export async function StartServer({ server, site, assets }, { port, database, dealClock }) {
  const child = spawn(resolve(server), [
    "--listen", `127.0.0.1:${port}`, "--database", database, "--web", resolve(site),
    "--deal-clock", String(dealClock), "--data", resolve(assets),
  ], { stdio: ["ignore", "ignore", "inherit"] });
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

// Stops a server StartServer started, and waits for its end.
export async function StopServer({ child, exited }) {
  child.kill("SIGTERM");
  await exited;
}
