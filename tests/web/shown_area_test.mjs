// The page's 4:3 area (web/area.js) against the window's for the table both are held to
// (tests/shown_areas.txt, which the window scaler's test reads too).
//
// node tests/web/shown_area_test.mjs
import { readFileSync } from "node:fs";
import { runInNewContext } from "node:vm";

import { Fail, Finish } from "./test_run.mjs";

const Source = (path) => readFileSync(new URL(path, import.meta.url), "utf8");

// The page's script run as the browser runs it, with nothing of the page around it.
const page = {};
runInNewContext(Source("../../web/area.js"), page);
const { AreaForOutput } = page.PathloomArea;

let rows = 0;
for (const line of Source("../shown_areas.txt").split("\n")) {
  if (line === "" || line.startsWith("#")) continue;
  const numbers = line.trim().split(/\s+/).map(Number);
  if (numbers.length !== 8 || numbers.some((number) => !Number.isInteger(number))) {
    Fail(`not eight whole numbers: ${line}`);
    continue;
  }
  const [width, height, ...expected] = numbers;
  const area = AreaForOutput(width, height);
  const got = [area.x, area.y, area.width, area.height, area.columnFactor, area.rowFactor];
  if (got.join(" ") !== expected.join(" ")) {
    Fail(`output ${width}x${height}: the page gives ${got.join(" ")}, the window ` +
      `${expected.join(" ")}`);
  }
  rows += 1;
}
if (rows < 20) Fail(`only ${rows} rows in the table`);
Finish("shown area test", ` (${rows} outputs)`);
