// The command line every program shares (see command_line.h).
#include "platform/shell/command_line.h"

#include <algorithm>
#include <ostream>

#include "platform/files/terminal_text.h"
#include "platform/session/headless_script.h"

namespace {

// Turns the raw argument list into options and operands, and reports what it cannot take by
// throwing UsageError. AnswerStandardOption looks at the arguments first, since ParseCommandLine
// knows just the options in its specs and would refuse --help as unknown. The resulting
// CommandLine is then queried by OptionValue and HasOption and checked by RequireOperands.
constexpr char kStandardOptions[] =
    "  --help          show this help and exit\n"
    "  --version       show the version and exit\n";

}  // namespace

std::vector<std::string> ArgumentsOf(int argc, const char* const* argv) {
  // With argc 0 there is no program name to skip, and starting at argv + 1 would put the start
  // past the end.
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

bool IsOption(std::string_view argument) { return argument.size() > 1 && argument.front() == '-'; }

std::optional<int> AnswerStandardOption(const std::vector<std::string>& arguments,
                                        const ProgramUsage& usage, std::ostream& out) {
  for (const std::string& argument : arguments) {
    // Matches anywhere in the list, even where an option's value would stand: "--clock --help" is
    // refused here, before any parsing.
    if (argument != "--help" && argument != "--version") continue;
    if (arguments.size() != 1) throw UsageError(argument + " takes no other argument");
    if (argument == "--help") {
      out << usage.Text << kStandardOptions;
    } else {
      out << usage.Name << ' ' << PATHLOOM_VERSION << '\n';
    }
    return 0;
  }
  return std::nullopt;
}

CommandLine ParseCommandLine(const std::vector<std::string>& arguments,
                             std::initializer_list<OptionSpec> specs) {
  CommandLine line;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (!IsOption(argument)) {
      line.Operands.push_back(argument);
      continue;
    }
    // The whole argument must equal a name, so "--clock=5" is an unknown option.
    const auto spec = std::find_if(specs.begin(), specs.end(),
                                   [&](const OptionSpec& s) { return s.Name == argument; });
    if (spec == specs.end()) throw UsageError("unknown option " + argument);
    if (!spec->TakesValue) {
      line.Options[argument] = "";
    } else if (i + 1 < arguments.size()) {
      // The next argument is taken as the value even when it starts with a dash, and the increment
      // keeps the loop from reading it again.
      line.Options[argument] = arguments[++i];
    } else {
      throw UsageError(argument + " needs a value");
    }
  }
  return line;
}

std::optional<std::string> OptionValue(const CommandLine& line, std::string_view name) {
  const auto found = line.Options.find(name);
  if (found == line.Options.end()) return std::nullopt;
  return found->second;
}

bool HasOption(const CommandLine& line, std::string_view name) { return line.Options.contains(name); }

void RequireOperands(const CommandLine& line, const std::vector<std::string>& names) {
  // With one name and operands "a extra", index 1 is the first operand too many.
  if (line.Operands.size() > names.size()) throw UsageError("unexpected argument " + line.Operands[names.size()]);
  // Here the operand count is the index of the first name left unfilled.
  if (line.Operands.size() < names.size()) throw UsageError("missing " + names[line.Operands.size()]);
}

double TimeOfDayOption(std::string_view option, const std::string& value) {
  const auto seconds = ParseTimeOfDay(value);
  if (!seconds) {
    throw UsageError(std::string(option) + " needs seconds from 0 to 86399.999999, got '" + value + "'");
  }
  return *seconds;
}

int RejectCommandLine(const ProgramUsage& usage, const std::string& problem, std::ostream& err) {
  // The problem may quote what was typed.
  err << usage.Name << ": " << PrintableText(problem) << '\n' << usage.Text;
  return 2;
}
