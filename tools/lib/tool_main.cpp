// The frame the asset tools' mains share (see tool_main.h).
#include "tool_main.h"

#include <algorithm>
#include <sstream>

#include "platform/shell/closed_pipe.h"
#include "platform/shell/command_line.h"
#include "platform/machine/fatal_error.h"
#include "platform/files/terminal_text.h"

// Checks a tool's command line against its usage text, runs the body on the arguments and turns
// the outcome into an exit status: 0 when the body returns, 1 when it throws FatalError.
int RunTool(int argc, const char* const* argv, std::string_view usage, const ToolBody& body,
            std::ostream& err, std::ostream& out) {
  KeepGoingOnClosedPipes();
  std::istringstream words{std::string(usage)};
  std::string name;
  words >> name;
  // One argument is required per usage word after the name: "pathloom-make-font SOURCE OUT" makes
  // this 2.
  std::size_t wanted = 0;
  for (std::string word; words >> word;) ++wanted;
  const ProgramUsage programUsage = {name, "usage: " + std::string(usage) + "\n"};
  const std::vector<std::string> arguments = ArgumentsOf(argc, argv);
  // Has to come before the count check, which would reject a lone option.
  if (const auto answered = AnswerStandardOption(arguments, programUsage, out)) return *answered;
  if (arguments.size() != wanted || std::any_of(arguments.begin(), arguments.end(), IsOption)) {
    return RejectCommandLine(programUsage, err);
  }
  try {
    body(arguments);
  } catch (const FatalError& error) {
    err << name << ": " << PrintableText(error.what()) << '\n';
    return 1;
  }
  return 0;
}
