// A real PostgreSQL server for the browser tests and the benchmarks, as tests/support's
// PostgresCluster makes one for the C++ tests: Debian's PostgreSQL 15, a cluster made with
// initdb in a temporary folder, run by nobody when this runs as root (PostgreSQL refuses root),
// reached over a Unix socket in that folder only, and stopped and removed at the end.
import { execFileSync } from "node:child_process";
import { chownSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const kBin = "/usr/lib/postgresql/15/bin/";
const kPort = 5432;  // names the socket file only: no TCP port is opened

// Runs a PostgreSQL program as the cluster's owner, under the command prefix (taskset); what it
// printed.
function RunAsOwner(program, args, prefix = []) {
  const command = [...prefix, ...(process.getuid() === 0 ? ["runuser", "-u", "nobody", "--"] : []),
    kBin + program, ...args];
  return execFileSync(command[0], command.slice(1),
    { encoding: "utf8", stdio: ["ignore", "pipe", "pipe"], timeout: 60000 });
}

// Makes and starts a cluster (settings: more postgres -c NAME=VALUE pairs; prefix: a command
// the server runs under, as ["taskset", "-c", "14"]); returns { uri, folder, UriOf(database),
// Query(sql, database), Postmaster(), Stop() }.
export function StartPostgres(settings = {}, prefix = []) {
  const folder = mkdtempSync(join(tmpdir(), "pathloom-postgres-"));
  if (process.getuid() === 0) chownSync(folder, 65534, 65534);
  const data = join(folder, "data");
  const uri = `postgresql:///postgres?host=${folder}&port=${kPort}&user=pathloom`;
  try {
    RunAsOwner("initdb", ["-D", data, "-U", "pathloom", "--auth=trust", "-E", "UTF8", "--no-sync"]);
    const options = [`-k '${folder}'`, "-c listen_addresses=''", `-p ${kPort}`,
      ...Object.entries(settings).map(([name, value]) => `-c ${name}=${value}`)].join(" ");
    RunAsOwner("pg_ctl", ["-D", data, "-w", "-t", "20", "-l", join(folder, "server-log.txt"),
      "-o", options, "start"], prefix);
  } catch (error) {
    rmSync(folder, { recursive: true, force: true });
    throw new Error(`PostgreSQL did not start: ${error.stderr ?? error.message}`);
  }
  return {
    uri,
    folder,
    // The URI of another database of the cluster.
    UriOf: (database) => uri.replace("/postgres?", `/${database}?`),
    // What psql prints for one query in the database, unaligned and without headings.
    Query: (sql, database = "postgres") => execFileSync(kBin + "psql",
      ["-X", "-A", "-t", "-q", uri.replace("/postgres?", `/${database}?`), "-c", sql],
      { encoding: "utf8", timeout: 30000 }),
    // The process id of the cluster's postmaster, the parent of all its processes.
    Postmaster: () => Number(readFileSync(join(data, "postmaster.pid"), "utf8").split("\n")[0]),
    Stop() {
      try {
        RunAsOwner("pg_ctl", ["-D", data, "-m", "immediate", "-w", "stop"]);
      } finally {
        rmSync(folder, { recursive: true, force: true });
      }
    },
  };
}
