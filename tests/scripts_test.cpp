// The scripts of scripts/ refuse what they do not take, before they install or build anything:
// what is wrong, then the usage, status 2; --help gives the usage, status 0.
#include <gtest/gtest.h>

#include <string>

#include "headless_run.h"
#include "temp_folder.h"

TEST(Scripts, EachRefusesWhatItDoesNotTakeAndAnswersHelp) {
  const struct {
    const char* script;
    const char* arguments;  // refused, "" for a script that hands every argument on
    const char* problem;
  } cases[] = {
      {"test.sh", "--help extra", "unknown argument --help (the script takes none)"},
      {"test.sh", "--bogus", "unknown argument --bogus (the script takes none)"},
      {"web.sh", "--bogus", "unknown argument --bogus"},
      {"web.sh", "--port 0", "--port needs a port number from 1 to 65535, got '0'"},
      {"server.sh", "--build-only extra", "unknown argument extra"},
      {"fuzz.sh", "--bogus", "unknown option --bogus"},
      {"fuzz.sh", "30 40", "unexpected argument 40"},
      {"fuzz.sh", "soon", "SECONDS must be a whole number above 0, got 'soon'"},
      {"play.sh", "", ""},
  };
  TempFolder elsewhere;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.script) + " " + c.arguments);
    const std::string script = "bash '" PATHLOOM_SOURCE_DIR "/scripts/" + std::string(c.script) + "'";
    const std::string usage = "usage: scripts/" + std::string(c.script);
    const HeadlessRun help = RunInFolder(elsewhere.path().string(), script + " --help");
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_TRUE(help.out.starts_with(usage)) << help.out;
    if (std::string(c.arguments).empty()) continue;
    const HeadlessRun refused = RunInFolder(elsewhere.path().string(), script + " " + c.arguments);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_TRUE(refused.err.starts_with("scripts/" + std::string(c.script) + ": " + c.problem + "\n" + usage))
        << refused.err;
  }
}
