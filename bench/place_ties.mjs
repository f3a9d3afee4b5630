// Measures PostgreSQL's own time for the place query of the hall of fame's server
// (kPlacedEntriesOfSessionSql in src/server/postgres_hall_of_fame.cpp, read from there) when many
// entries of one deal share one score: for each count of ties, a database of the schema's
// migrations filled with that many sessions of one win each, every entry shown at the same score,
// and the execution time (EXPLAIN ANALYZE, the median of several runs) of the query for the
// newest, a middle and the oldest of them, before the table's first ANALYZE (a new database, as
// the load benchmark's) and after it. With --before, the query of another version of that file
// is measured beside it on the same databases (git show OLD:src/server/postgres_hall_of_fame.cpp).
//
//   node bench/place_ties.mjs [--ties 1000,10000,100000] [--runs 7] [--before FILE]
//
// A measuring tool, not a test: figures vary with the machine's load.
import { readFileSync, readdirSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";
import { StartPostgres } from "../tests/web/postgres_cluster.mjs";

const root = join(dirname(fileURLToPath(import.meta.url)), "..");
const { values: options } = parseArgs({
  options: {
    ties: { type: "string", default: "1000,10000,100000" },
    runs: { type: "string", default: "7" },
    before: { type: "string" },
  },
});
const kTies = options.ties.split(",").map(Number);
const kRuns = Number(options.runs);

// The text of a C++ string constant of a version of the server's PostgreSQL store: its
// literals joined.
function ServerSql(file, name) {
  const source = readFileSync(file, "utf8");
  const start = source.indexOf(`${name}[] =`);
  if (start < 0) throw new Error(`${name} is not in ${file}`);
  const body = source.slice(start, source.indexOf(";", start));
  return [...body.matchAll(/"((?:[^"\\]|\\.)*)"/g)].map((m) => m[1]).join("");
}

// The schema's migrations, in order, each in one transaction as the server applies them.
const kSchemaFolder = join(root, "src/server/schema/postgresql");
const kMigrations = readdirSync(kSchemaFolder).filter((f) => f.endsWith(".sql")).sort()
  .map((f) => `BEGIN;\n${readFileSync(join(kSchemaFolder, f), "utf8")}\nCOMMIT;`);

// Sessions 1..n of one deal, one win each, every entry shown with the score 1000.
const FillSql = (n) => `
INSERT INTO sessions (id, hash, deal, script) SELECT i, 'h' || i, 'D', 's' FROM generate_series(1, ${n}) i;
INSERT INTO session_wins (session_id, ordinal, win_hash) SELECT i, 1, 'w' || i FROM generate_series(1, ${n}) i;
INSERT INTO entries (id, session_id, ordinal, deal, score, name, scenario_number, character_number,
  countdown_seconds, win_hash, public_id, hidden)
  SELECT i, i, 1, 'D', 1000, 'n' || i, 1, 1, 1, 'w' || i, 'p' || i, 0 FROM generate_series(1, ${n}) i;
INSERT INTO deal_scores (deal, score, stripe, shown) VALUES ('D', 1000, 0, ${n});`;

const Median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];

// The place queries measured: this version's, and the one of --before.
const kQueries = [
  ...(options.before ? [["before", ServerSql(options.before, "kPlacedEntriesOfSessionSql")]] : []),
  ["this", ServerSql(join(root, "src/server/postgres_hall_of_fame.cpp"), "kPlacedEntriesOfSessionSql")],
];

// The median execution time in ms of the place query for the session whose hash is given.
function PlaceMs(cluster, database, query, hash) {
  const sql = `SET plan_cache_mode = force_custom_plan;
PREPARE placed(text) AS ${query};
${Array.from({ length: kRuns }, () => `EXPLAIN (ANALYZE, TIMING OFF) EXECUTE placed('${hash}');`).join("\n")}`;
  const times = [...cluster.Query(sql, database).matchAll(/Execution Time: ([0-9.]+) ms/g)].map((m) => Number(m[1]));
  if (times.length !== kRuns) throw new Error(`the place query did not run ${kRuns} times`);
  return Median(times);
}

const cluster = StartPostgres({ autovacuum: "off" });
try {
  console.log(`place query, PostgreSQL's execution time (median of ${kRuns}), ms`);
  console.log("ties     | statistics | query  | newest | middle | oldest");
  for (const n of kTies) {
    const database = `ties_${n}`;
    cluster.Query(`CREATE DATABASE ${database}`);
    for (const migration of kMigrations) cluster.Query(migration, database);
    cluster.Query(FillSql(n), database);
    for (const state of ["none yet", "analysed"]) {
      if (state === "analysed") cluster.Query("ANALYZE", database);
      for (const [version, query] of kQueries) {
        const ms = [n, Math.ceil(n / 2), 1].map((i) => PlaceMs(cluster, database, query, `h${i}`).toFixed(3));
        console.log(`${String(n).padEnd(8)} | ${state.padEnd(10)} | ${version.padEnd(6)} | ${ms.join(" | ")}`);
      }
    }
  }
} finally {
  cluster.Stop();
}
