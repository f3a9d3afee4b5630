// The frame the asset tools' mains share (see tool_main.h).
#include "shell/tool_main.h"

#include <sstream>

#include "platform/shell/command_line.h"
#include "platform/shell/exit_status.h"

// Splits usage into the tool's name and its argument names, then hands RunProgram a parse step and
// body. The parse step checks the operands against those names before body gets them, so changing
// the usage text also changes which arguments the tool requires.
int RunTool(int argc, const char* const* argv, std::string_view usage, const ToolBody& body,
            std::ostream& err, std::ostream& out) {
  std::istringstream words{std::string(usage)};
  std::string name;
  words >> name;
  std::vector<std::string> wanted;  // the names of the arguments it takes
  for (std::string word; words >> word;) wanted.push_back(word);
  const ProgramUsage programUsage = {name, "usage: " + std::string(usage) + "\n"};
  const auto parse = [wanted](const std::vector<std::string>& arguments) {
    const CommandLine line = ParseCommandLine(arguments, {});
    RequireOperands(line, wanted);
    return line.Operands;
  };
  return RunProgram(programUsage, ArgumentsOf(argc, argv), parse, body, out, err);
}
