// What a process and all its descendants use: CPU seconds and resident memory, read from /proc,
// for the benchmarks of the hall of fame's server (the server and its replays, a database).
import { execFileSync } from "node:child_process";
import { readFileSync, readdirSync } from "node:fs";

// The sum of valueOf(id) over the process and all its descendants now, each found through the
// children of its threads.
function TreeSum(pid, valueOf) {
  let sum = 0;
  try {
    sum += valueOf(pid);
    for (const task of readdirSync(`/proc/${pid}/task`)) {
      for (const child of readFileSync(`/proc/${pid}/task/${task}/children`, "utf8").split(" ")) {
        if (child.trim() !== "") sum += TreeSum(Number(child), valueOf);
      }
    }
  } catch {
    // The process ended while it was read.
  }
  return sum;
}

// The CPU seconds the process and its descendants took: its own and its ended children's, and
// those of its children still running (the replay worker, whose own count holds its ended
// replays).
export function CpuSeconds(pid) {
  const ticks = TreeSum(pid, (id) => {
    const fields = readFileSync(`/proc/${id}/stat`, "utf8").split(") ")[1].split(" ");
    return [11, 12, 13, 14].reduce((sum, i) => sum + Number(fields[i]), 0);
  });
  return ticks / Number(execFileSync("getconf", ["CLK_TCK"], { encoding: "utf8" }));
}

// The resident memory (bytes) of the process and all its descendants now.
export const TreeResident = (pid) => TreeSum(pid, (id) => 1024 *
  Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${id}/status`, "utf8"))?.[1] ?? 0));

// The seconds each of the cores named spent busy so far (any program's work: everything but
// idle and waiting for the disk), from /proc/stat, added up.
export function BusySeconds(cores) {
  const wanted = new Set(cores.map((core) => `cpu${core}`));
  const ticks = readFileSync("/proc/stat", "utf8").split("\n")
    .map((line) => line.split(/\s+/)).filter(([name]) => wanted.has(name))
    .reduce((sum, [, ...fields]) => sum + fields.slice(0, 8).map(Number)
      .reduce((all, value, i) => all + (i === 3 || i === 4 ? 0 : value), 0), 0);
  return ticks / Number(execFileSync("getconf", ["CLK_TCK"], { encoding: "utf8" }));
}
