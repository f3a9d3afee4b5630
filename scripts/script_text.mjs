// The page's own scripts as the site serves them: their comments, indentation, trailing spaces and
// blank lines left out, every token and every line break between two tokens kept, so that the
// served script runs exactly as its source does and still reads line by line. The tokens come
// from acorn, the JavaScript parser Debian's emscripten depends on (package node-acorn), so
// that strings, template literals and regular expressions are never mistaken for comments;
// the result is tokenized again and refused unless it matches the source token for token.
import { createRequire } from "node:module";

// Debian keeps its Node.js modules in /usr/share/nodejs, off Node's own search path.
const require = createRequire(import.meta.url);
const kAcorn = "/usr/share/nodejs/acorn";
let acorn = null;

// Acorn, loaded once; a clear message where the package is missing.
function Acorn() {
  if (acorn !== null) return acorn;
  try {
    acorn = require(kAcorn);
  } catch (error) {
    throw new Error(`the page's scripts are made smaller with acorn (${kAcorn}), which is ` +
      `missing: apt-get install node-acorn (scripts/web.sh installs it) (${error.message})`);
  }
  return acorn;
}

// A line terminator as JavaScript counts one.
const kLineBreak = /[\n\r\u2028\u2029]/;

// The tokens and comments of a script (what names it in messages), in order of place.
function Read(text, what) {
  const tokens = [];
  const comments = [];
  try {
    Acorn().parse(text, { ecmaVersion: "latest", sourceType: "script", onToken: tokens,
      onComment: comments });
  } catch (error) {
    throw new Error(`${what} does not parse: ${error.message}`);
  }
  return { tokens, comments };
}

// Each token as it reads (kind and text) and whether a line break stands before it (which
// steers where JavaScript puts its semicolons): two scripts alike in this run alike.
const Shape = (text, tokens) => tokens.map((token, i) => [token.type.label,
  text.slice(token.start, token.end),
  i > 0 && kLineBreak.test(text.slice(tokens[i - 1].end, token.start))]);

// The script without its comments: one spanning lines leaves a line break, as it counts as one.
function WithoutComments(text, comments) {
  let kept = "";
  let at = 0;
  for (const { start, end } of comments) {
    kept += text.slice(at, start) + (kLineBreak.test(text.slice(start, end)) ? "\n" : "");
    at = end;
  }
  return kept + text.slice(at);
}

// The script's lines without the blanks around them and without blank lines, but for what of a
// line lies inside a token (a template literal across lines), kept as it is.
function WithoutBlanks(text, tokens) {
  const across = tokens.filter(({ start, end }) => kLineBreak.test(text.slice(start, end)));
  // Whether the line break at a place is a token's own.
  const inToken = (at) => across.some(({ start, end }) => start <= at && at < end);
  const lines = [];
  let start = 0;
  for (const line of text.split("\n")) {
    const end = start + line.length;
    const [opens, closes] = [inToken(start - 1), inToken(end)];
    let kept = opens ? line : line.trimStart();
    if (!closes) kept = kept.trimEnd();
    if (opens || closes || kept !== "") lines.push(kept);
    start = end + 1;
  }
  return lines.join("\n") + "\n";
}

// The script text as served (what names it in messages): throws where the script does not
// parse, or where the smaller text would not be the same program.
export function Smaller(text, what) {
  const source = Read(text, what);
  const uncommented = WithoutComments(text, source.comments);
  const smaller = WithoutBlanks(uncommented, Read(uncommented, what).tokens);
  const served = Read(smaller, what);
  const [before, after] = [Shape(text, source.tokens), Shape(smaller, served.tokens)];
  const differs = before.findIndex((token, i) => JSON.stringify(token) !==
    JSON.stringify(after[i]));
  if (served.comments.length > 0 || before.length !== after.length || differs >= 0) {
    throw new Error(`${what}: its smaller text would differ from it at token ` +
      `${differs >= 0 ? differs : Math.min(before.length, after.length)}`);
  }
  return smaller;
}
