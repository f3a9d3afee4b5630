// The hall of fame's systemd unit (packaging/pathloom-server.service.in, as the build fills it
// in): systemd's own review of its hardening, systemd-analyze security, must rate it "OK", an
// exposure of 2.0 or less. Where systemd-analyze is missing there is nothing to ask.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

#include "temp_folder.h"

namespace {

const std::string kAnalyze = "/usr/bin/systemd-analyze";

TEST(SystemdUnit, SystemdRatesItsExposureOk) {
  if (!std::filesystem::exists(kAnalyze)) GTEST_SKIP() << kAnalyze << " is not installed";
  TempFolder folder;
  const std::string report = (folder.path() / "security.txt").string();
  // --offline reads the unit file alone, without a running systemd.
  const std::string command = kAnalyze + " security --offline=true --no-pager '" +
                              std::string(PATHLOOM_SERVER_UNIT) + "' > '" + report + "' 2>&1";
  const int status = std::system(command.c_str());
  const std::string text = FileBytes(report);
  const std::regex overall(R"(Overall exposure level for pathloom-server\.service: )"
                           R"(([0-9.]+) (\S+))");
  std::smatch found;
  ASSERT_TRUE(std::regex_search(text, found, overall)) << "status " << status << ":\n" << text;
  EXPECT_LE(std::stod(found[1]), 2.0) << text;
  EXPECT_EQ(found[2], "OK") << text;
}

}  // namespace
