// The page's scripts as the site serves them (scripts/script_text.mjs): comments, indentation
// and blank lines go, and nothing that only looks like a comment or a blank goes with them
// (strings, template literals across lines, regular expressions), every line break between
// two tokens stays (where JavaScript puts its semicolons), and a script that does not parse is
// refused by its name.
//
// node tests/web/script_text_test.mjs
import { Smaller } from "../../scripts/script_text.mjs";
import { Fail, Finish } from "./test_run.mjs";

// What a script becomes: its name here, its text, and the text served.
const kCases = [
  ["line and block comments, indentation, blank lines",
    '// About it.\n"use strict";\n\n/* Of it. */\nvar A = (function () {\n  const a = 1; // one\n' +
      "  return a;\n})();\n",
    '"use strict";\nvar A = (function () {\nconst a = 1;\nreturn a;\n})();\n'],
  ["comment marks in strings and regular expressions",
    'const s = "// no" + \'/* no */\';\nconst r = /\\/\\/ no/g; // yes\n',
    'const s = "// no" + \'/* no */\';\nconst r = /\\/\\/ no/g;\n'],
  ["a template literal across lines, kept to the character",
    "  const css = `\n    a { b: c; } // not a comment\n\n    ${x /* one */}  \n  `;\n",
    "const css = `\n    a { b: c; } // not a comment\n\n    ${x }  \n  `;\n"],
  ["a comment across lines between two tokens stays a line break",
    "let a = b\n/* x\n  y */(c)\nfunction f() {\n  return /* \n */ d;\n}\n",
    "let a = b\n(c)\nfunction f() {\nreturn\nd;\n}\n"],
];

for (const [name, text, served] of kCases) {
  let got;
  try {
    got = Smaller(text, name);
  } catch (error) {
    got = `refused: ${error.message}`;
  }
  if (got !== served) Fail(`${name}: ${JSON.stringify(got)}, not ${JSON.stringify(served)}`);
}

// A script that does not parse is refused, by its name.
try {
  Smaller("const = 1;\n", "broken.js");
  Fail("a script that does not parse was served");
} catch (error) {
  if (!error.message.startsWith("broken.js does not parse")) Fail(`refused as ${error.message}`);
}
Finish("script text test");
