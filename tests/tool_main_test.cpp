// The asset tools' shared main: whole files written, arguments checked, failures reported.
#include "shell/tool_main.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "fatal_message.h"
#include "platform/files/asset_file.h"
#include "platform/machine/fatal_error.h"
#include "temp_folder.h"

namespace {

// Status starts at -1, which no test here expects, so a run whose status was not set would show up
// in the comparison.
struct ToolRun {
  int status = -1;
  std::string err;
  std::vector<std::string> arguments;  // as the body saw them
  int calls = 0;
};

// Runs RunTool on a command line (the program's name first) with a body that records its
// arguments and throws message as a FatalError unless it is empty.
ToolRun RunTestTool(const std::vector<const char*>& commandLine, const std::string& message = "") {
  ToolRun run;
  std::ostringstream err;
  run.status = RunTool(
      static_cast<int>(commandLine.size()), commandLine.data(), "pathloom-test-tool IN OUT",
      [&](const std::vector<std::string>& arguments) {
        // The arguments and the count are recorded before the throw, so a run that fails on
        // purpose still shows that its body was entered once.
        run.arguments = arguments;
        ++run.calls;
        if (!message.empty()) throw FatalError(message);
      },
      err);
  run.err = err.str();
  return run;
}

TEST(ToolMain, TheRightArgumentsRunTheBodyOnce) {
  const ToolRun run = RunTestTool({"./tool", "in.txt", "out dir/out.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.calls, 1);
  EXPECT_EQ(run.arguments, (std::vector<std::string>{"in.txt", "out dir/out.txt"}));
}

TEST(ToolMain, AFailureIsReportedUnderTheToolsName) {
  const ToolRun run = RunTestTool({"build/tool", "a", "b"}, "a: line 3: what is wrong");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "pathloom-test-tool: a: line 3: what is wrong\n");
  EXPECT_EQ(run.calls, 1);
}

TEST(ToolMain, TooFewOrTooManyArgumentsShowTheUsage) {
  // The usage names two arguments, so a right command line has three entries with the program's
  // name. These have one, two and four, which covers both sides of that.
  for (const std::vector<const char*>& commandLine :
       {std::vector<const char*>{"tool"}, {"tool", "a"}, {"tool", "a", "b", "c"}}) {
    const ToolRun run = RunTestTool(commandLine);
    EXPECT_EQ(run.status, 2) << commandLine.size();
    // Only the start and the end of the text are compared. What RunTool says is wrong stands
    // between them and may be reworded freely.
    EXPECT_TRUE(run.err.starts_with("pathloom-test-tool: ")) << run.err;
    EXPECT_TRUE(run.err.ends_with("\nusage: pathloom-test-tool IN OUT\n")) << run.err;
    EXPECT_EQ(run.calls, 0);
  }
}

TEST(ToolMain, WholeFileReplacesWhatWasThereByteForByte) {
  TempFolder folder;
  // The old content is 100 bytes and the new one 28, so a write that did not cut the file would
  // leave a tail of x behind.
  folder.Write("out.bin", std::string(100, 'x'));
  // The length is given because the text holds a nul byte: built from the pointer alone, the
  // string would end there, after 10 bytes. A change to the text needs the 28 counted again.
  const std::string bytes("line\r\nnul \0 and high \xFF bytes", 28);
  WriteWholeFile("out.bin", bytes);
  EXPECT_EQ(ReadWholeFile("out.bin"), bytes);
  WriteWholeFile("empty.bin", "");
  EXPECT_EQ(ReadWholeFile("empty.bin"), "");
}

TEST(ToolMain, AFileThatCannotBeWrittenIsNamedWithTheSystemsReason) {
  TempFolder folder;
  // Nothing creates the parent folder, so the expected failure also shows that WriteWholeFile does
  // not make missing folders.
  EXPECT_EQ(FatalMessage([] { WriteWholeFile("no folder/out.txt", "x"); }),
            "no folder/out.txt: cannot write the file (No such file or directory)");
  std::filesystem::create_directory("taken");
  EXPECT_EQ(FatalMessage([] { WriteWholeFile("taken", "x"); }),
            "taken: cannot write the file (Is a directory)");
}

}  // namespace
