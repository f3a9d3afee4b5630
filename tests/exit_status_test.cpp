// The frame every program's main runs in: its failures on one line under its name, status 1; a
// command line it cannot take told before the usage, status 2; --help and --version alone; and
// every line of standard error under the program's name.
#include "platform/shell/exit_status.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/machine/fatal_error.h"

namespace {

// Each case runs RunProgram in-process on string streams and compares status, output and error
// text exactly. RunTestProgram supplies the two callbacks: parse turns the arguments into the
// value of --fail, and body throws according to it, so the argument list alone picks the ending.
// The second test captures std::cerr itself, because NamedStandardError is given only a name and
// acts on that global stream.
const ProgramUsage kUsage = {"pathloom-test", "usage: pathloom-test [--fail KIND]\n"};

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs a program whose one option --fail names how its body ends.
Outcome RunTestProgram(const std::vector<std::string>& arguments) {
  std::ostringstream out;
  std::ostringstream err;
  const auto parse = [](const std::vector<std::string>& given) {
    const CommandLine line = ParseCommandLine(given, {{"--fail", true}});
    // The empty list allows no operands, which is why the argument "extra" ends in status 2.
    RequireOperands(line, {});
    return OptionValue(line, "--fail").value_or("");
  };
  // A kind that matches none of these names lets the body return normally, giving status 0.
  const auto body = [](const std::string& kind) {
    // The inner line feed and tab must come out as one space and the final line feed must not add
    // a blank line, so the report stays on one line.
    if (kind == "fatal") throw FatalError("out/a.txt: cannot write the file\n\t(No space left on device)\n");
    if (kind == "other") throw std::runtime_error("bad_alloc");
    if (kind == "exit") throw ProgramExit{3};
  };
  Outcome outcome;
  outcome.status = RunProgram(kUsage, arguments, parse, body, out, err);
  outcome.out = out.str();
  outcome.err = err.str();
  return outcome;
}

}  // namespace

TEST(ExitStatus, EveryEndHasItsStatusAndItsOneLineUnderTheProgramsName) {
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {{}, 0, "", ""},
      {{"--fail", "fatal"}, 1, "", "pathloom-test: out/a.txt: cannot write the file (No space left on device)\n"},
      {{"--fail", "other"}, 1, "", "pathloom-test: bad_alloc\n"},
      {{"--fail", "exit"}, 3, "", ""},
      {{"--fail"}, 2, "", "pathloom-test: --fail needs a value\n" + kUsage.Text},
      {{"--bogus"}, 2, "", "pathloom-test: unknown option --bogus\n" + kUsage.Text},
      {{"extra"}, 2, "", "pathloom-test: unexpected argument extra\n" + kUsage.Text},
      {{"--help", "extra"}, 2, "", "pathloom-test: --help takes no other argument\n" + kUsage.Text},
      {{"--version", "--bogus"}, 2, "", "pathloom-test: --version takes no other argument\n" + kUsage.Text},
      {{"\x1b]0;x"}, 2, "", "pathloom-test: unexpected argument \\x1B]0;x\n" + kUsage.Text},
      {{"--help"}, 0, kUsage.Text + "  --help          show this help and exit\n"
                           "  --version       show the version and exit\n", ""},
  };
  for (const auto& c : cases) {
    const Outcome outcome = RunTestProgram(c.arguments);
    EXPECT_EQ(outcome.status, c.status) << outcome.err;
    EXPECT_EQ(outcome.out, c.out);
    EXPECT_EQ(outcome.err, c.err);
  }
}

TEST(ExitStatus, StandardErrorIsNamedLineByLineWhileTheProgramRuns) {
  std::ostringstream shown;
  // Redirected before the guard below is built, so that the guard's named lines end up in shown.
  std::streambuf* const own = std::cerr.rdbuf(shown.rdbuf());
  {
    const NamedStandardError named("pathloom-test");
    std::cerr << "scores.txt: damaged" << ", line 2\n";
    std::cerr << "pathloom-test: named already\n";
    // The unfinished last line gets its line feed by the time the guard's scope closes, so the
    // next write starts on a fresh line.
    std::cerr << "a" << '\n' << "last line without its line feed";
  }
  std::cerr << "after: left as it is\n";
  // Restored before shown is destroyed; otherwise std::cerr would keep a dangling buffer.
  std::cerr.rdbuf(own);
  EXPECT_EQ(shown.str(),
            "pathloom-test: scores.txt: damaged, line 2\n"
            "pathloom-test: named already\n"
            "pathloom-test: a\n"
            "pathloom-test: last line without its line feed\n"
            "after: left as it is\n");
}
