// What every browser test shares about its run: its options, the failures it reports as they
// happen, and its verdict at the end.
import { parseArgs } from "node:util";

// The failures reported so far, in order.
export const failures = [];

// The test's options: --NAME DIR for each of names, every one needed, and --chromium PATH
// (default chromium); a missing one stops the test, naming the test and the option.
export function TestOptions(test, names) {
  const { values } = parseArgs({ options: Object.fromEntries([
    ...names.map((name) => [name, { type: "string" }]),
    ["chromium", { type: "string", default: "chromium" }],
  ]) });
  for (const name of names) {
    if (!values[name]) throw new Error(`${test}: --${name} is needed`);
  }
  return values;
}

// Reports one failure at once and keeps it for the verdict.
export function Fail(message) {
  failures.push(message);
  console.error(`FAIL ${message}`);
}

// The verdict: passed, or how many failures and a status of 1; kept says where the test left
// what it saw (" (pages in DIR)"), or is empty.
export function Finish(test, kept = "") {
  if (failures.length > 0) {
    console.error(`${test}: ${failures.length} failures${kept}`);
    process.exit(1);
  }
  console.log(`${test}: passed${kept}`);
}
