// The command line every program shares (see command_line.h).
#include "platform/shell/command_line.h"

#include <algorithm>
#include <ostream>

namespace {

// Turns argv into strings, answers the two standard options, and sorts arguments into options and
// operands by the program's own specs. ParseCommandLine accepts --help and --version only when the
// specs list them, so AnswerStandardOption has to see the arguments first.
constexpr char kStandardOptions[] =
    "  --help          show this help and exit\n"
    "  --version       show the version and exit\n";

}  // namespace

std::vector<std::string> ArgumentsOf(int argc, const char* const* argv) {
  // With argc 0 there is no name to skip, and argv + 1 would start the range past its end.
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

bool IsOption(std::string_view argument) { return argument.size() > 1 && argument.front() == '-'; }

std::optional<int> AnswerStandardOption(const std::vector<std::string>& arguments,
                                        const ProgramUsage& usage, std::ostream& out) {
  for (const std::string& argument : arguments) {
    if (argument == "--help") {
      out << usage.Text << kStandardOptions;
      return 0;
    }
    if (argument == "--version") {
      out << usage.Name << ' ' << PATHLOOM_VERSION << '\n';
      return 0;
    }
  }
  return std::nullopt;
}

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& arguments,
                                            std::initializer_list<OptionSpec> specs) {
  CommandLine line;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (!IsOption(argument)) {
      line.Operands.push_back(argument);
      continue;
    }
    const auto spec = std::find_if(specs.begin(), specs.end(),
                                   [&](const OptionSpec& s) { return s.Name == argument; });
    if (spec == specs.end()) return std::nullopt;
    if (!spec->TakesValue) {
      line.Options[argument] = "";
    } else if (i + 1 < arguments.size()) {
      // The next argument is taken as it stands, even with a leading dash: "--clock -5" stores
      // "-5", and the increment keeps it from being read again as an option.
      line.Options[argument] = arguments[++i];
    } else {
      return std::nullopt;
    }
  }
  return line;
}

std::optional<std::string> OptionValue(const CommandLine& line, std::string_view name) {
  const auto found = line.Options.find(name);
  // A switch that was given yields an empty string here, so only nullopt means absent.
  if (found == line.Options.end()) return std::nullopt;
  return found->second;
}

int RejectCommandLine(const ProgramUsage& usage, std::ostream& err) {
  err << usage.Text;
  return 2;
}
