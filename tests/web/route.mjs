// A winning route on a dealt board, made by turning tiles only, as the keys that build it.

const kOpposite = { l: "r", r: "l", u: "d", d: "u" };

// The bend that joins two sides: 4 right-down, 5 left-down, 6 right-up, 7 left-up.
function BendCode(a, b) {
  const sides = new Set([a, b]);
  if (sides.has("l")) return sides.has("d") ? 5 : 7;
  return sides.has("d") ? 4 : 6;
}

// The cells after the start tile up to the exit, each with the code it must show, found by a
// breadth-first search from the start tile's right side; null when there is none, or when the
// shortest route crosses a cell twice. board[y][x] holds the code of cell (x, y), 1 to 6.
export function FindRoute(board) {
  const nodes = [{ x: 2, y: 1, side: "l", parent: -1, parentCode: 0 }];
  const seen = new Set();
  for (let i = 0; i < nodes.length; ++i) {
    const { x, y, side } = nodes[i];
    if (x < 1 || x > 6 || y < 1 || y > 6 || (x === 1 && y === 1)) continue;
    if (seen.has(`${x},${y},${side}`)) continue;
    seen.add(`${x},${y},${side}`);
    const code = board[y][x];
    if (code === 9 || code === 10) {
      const route = [];
      for (let j = i; nodes[j].parent >= 0; j = nodes[j].parent) {
        const from = nodes[nodes[j].parent];
        route.unshift({ x: from.x, y: from.y, code: nodes[j].parentCode });
      }
      const cells = new Set(route.map((cell) => `${cell.x},${cell.y}`));
      return cells.size === route.length ? route : null;
    }
    const across = side === "l" || side === "r";
    const exits = [];  // the side it leaves by, the code it shows then
    if (code === 1 || code === 2) exits.push([kOpposite[side], across ? 1 : 2]);
    if (code === 3) exits.push([kOpposite[side], 3]);
    if (code >= 4 && code <= 7) {
      for (const out of across ? "ud" : "lr") exits.push([out, BendCode(side, out)]);
    }
    for (const [out, shown] of exits) {
      const nx = x + (out === "r") - (out === "l");
      const ny = y + (out === "d") - (out === "u");
      nodes.push({ x: nx, y: ny, side: kOpposite[out], parent: i, parentCode: shown });
    }
  }
  return null;
}

// Presses of ENTER that turn a tile from one code to another (a turn moves a bend one place on
// in 4, 5, 7, 6 and swaps the straights; a crossing stays as it is).
function TurnsBetween(from, to) {
  if (from === to || from === 3) return 0;
  if (from <= 2) return 1;
  const bends = [4, 5, 7, 6];
  return (bends.indexOf(to) + 4 - bends.indexOf(from)) % 4;
}

// The key names that walk the cursor from (x, y) over the route and turn each of its tiles.
export function RouteKeys(board, route, x, y) {
  const keys = [];
  for (const cell of route) {
    for (; x !== cell.x; x += Math.sign(cell.x - x)) keys.push(cell.x > x ? "RIGHT" : "LEFT");
    for (; y !== cell.y; y += Math.sign(cell.y - y)) keys.push(cell.y > y ? "DOWN" : "UP");
    for (let i = TurnsBetween(board[cell.y][cell.x], cell.code); i > 0; --i) keys.push("ENTER");
  }
  return keys;
}

// The board of a state dump ("Board y v1 ... v6" lines), as board[y][x].
export function BoardOfState(state) {
  const board = [[]];
  for (let y = 1; y <= 6; ++y) board.push([0, ...state[`Board ${y}`].split(" ").map(Number)]);
  return board;
}

// The keys that win a play just begun (the cursor on the empty cell at 3,3) on this board, the
// tiles its walk crosses (the start tile counts, the exit does not) and the score they earn;
// null when the board has no route made by turning tiles.
export function WinningPlay(board) {
  const route = FindRoute(board);
  if (route === null) return null;
  const tiles = route.length + 1;
  return { keys: RouteKeys(board, route, 3, 3), tiles, score: 10 * tiles };
}
