// A won play built from the dealt board: a route made by turning tiles alone, from the start tile
// to the exit, and the keys that make it.

// The board of a pathloom-headless state file: board[x][y] is the code of the tile at column x,
// row y (1 to 6).
export function BoardOf(stateText) {
  const board = Array.from({ length: 7 }, () => new Array(7).fill(0));
  for (const line of stateText.split("\n")) {
    const row = /^Board (\d) (.*)$/.exec(line);
    if (!row) continue;
    row[2].trim().split(/\s+/).forEach((code, i) => {
      board[i + 1][Number(row[1])] = Number(code);
    });
  }
  return board;
}

const Opposite = (side) => ({ l: "r", r: "l", u: "d", d: "u" })[side];

// The code of the bend that joins the sides in and out.
function BendCode(into, out) {
  const pair = into + out;
  if (pair === "ld" || pair === "dl") return 5;
  if (pair === "lu" || pair === "ul") return 7;
  if (pair === "rd" || pair === "dr") return 4;
  return 6;
}

// The cells after the start tile up to the exit, each with the code it must show; null when no
// route can be made by turning tiles alone.
export function FindRoute(board) {
  // Each node: a cell, the side it is entered by, the node it came from and the code the
  // parent's cell shows to lead here.
  const nodes = [{ x: 2, y: 1, side: "l", parent: -1, parentCode: 0 }];
  const seen = new Set();
  for (let i = 0; i < nodes.length; ++i) {
    const { x, y, side } = nodes[i];
    if (x < 1 || x > 6 || y < 1 || y > 6 || (x === 1 && y === 1)) continue;
    if (seen.has(`${x} ${y} ${side}`)) continue;
    seen.add(`${x} ${y} ${side}`);
    const code = board[x][y];
    if (code === 9 || code === 10) {
      const route = [];
      for (let j = i; nodes[j].parent >= 0; j = nodes[j].parent) {
        const from = nodes[nodes[j].parent];
        route.unshift({ x: from.x, y: from.y, code: nodes[j].parentCode });
      }
      const cells = new Set(route.map((cell) => `${cell.x} ${cell.y}`));
      return cells.size === route.length ? route : null;
    }
    const across = side === "l" || side === "r";
    const exits = [];  // the side it leaves by, the code it shows
    if (code === 1 || code === 2) exits.push([Opposite(side), across ? 1 : 2]);
    if (code === 3) exits.push([Opposite(side), 3]);
    if (code >= 4 && code <= 7) {
      for (const out of across ? "ud" : "lr") exits.push([out, BendCode(side, out)]);
    }
    for (const [out, shown] of exits) {
      const nx = x + (out === "r") - (out === "l");
      const ny = y + (out === "d") - (out === "u");
      nodes.push({ x: nx, y: ny, side: Opposite(out), parent: i, parentCode: shown });
    }
  }
  return null;
}

// Presses of ENTER that turn a tile from one code to another.
function TurnsBetween(from, to) {
  if (from === to || from === 3) return 0;
  if (from <= 2) return 1;
  const bends = "4576";  // each turn moves one place on
  return (bends.indexOf(String(to)) + 4 - bends.indexOf(String(from))) % 4;
}

// The keys (pathloom-headless names) that turn the route's tiles, the cursor starting on the
// empty cell at 3,3 as a play begins, and the score its walk earns; null without a route.
export function RouteKeys(board) {
  const route = FindRoute(board);
  if (route === null) return null;
  const keys = [];
  let cx = 3;
  let cy = 3;
  for (const { x, y, code } of route) {
    for (; cx !== x; cx += Math.sign(x - cx)) keys.push(x > cx ? "RIGHT" : "LEFT");
    for (; cy !== y; cy += Math.sign(y - cy)) keys.push(y > cy ? "DOWN" : "UP");
    for (let i = TurnsBetween(board[x][y], code); i > 0; --i) keys.push("ENTER");
  }
  // The start tile counts, the exit does not.
  return { keys, tiles: route.length + 1, score: 10 * (route.length + 1) };
}
