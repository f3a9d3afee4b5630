// The command line every program shares: --help and --version, its own options, and what is
// said for a command line it cannot take.
#pragma once

#include <initializer_list>
#include <iosfwd>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A program's name and its usage: "usage: NAME ..." and a line for each of its own options.
struct ProgramUsage {
  std::string Name;
  std::string Text;
};

// One option a program takes: "--clock" with a value, or a switch without one.
struct OptionSpec {
  std::string_view Name;
  bool TakesValue = false;
};

// A command line as read: the options given (the last of each counts) and the other arguments.
struct CommandLine {
  std::map<std::string, std::string, std::less<>> Options;
  std::vector<std::string> Operands;
};

// A command line a program cannot take, saying what is wrong with it ("unknown option --bogus").
class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::string& problem) : std::runtime_error(problem) {}
};

// The arguments after the program's name.
std::vector<std::string> ArgumentsOf(int argc, const char* const* argv);

// Whether an argument is an option: "-" alone is an operand (standard input for some programs).
bool IsOption(std::string_view argument);

// Answers --help (the usage and the two standard options on out) or --version (name and version
// on out) when either is the only argument, with status 0; nothing when neither is given. Either
// beside another argument is a UsageError.
std::optional<int> AnswerStandardOption(const std::vector<std::string>& arguments,
                                        const ProgramUsage& usage, std::ostream& out);

// Reads the arguments against the options the program takes; throws UsageError for an unknown
// option or an option without its value.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments,
                             std::initializer_list<OptionSpec> specs);

// The value of an option that takes one, when it was given.
std::optional<std::string> OptionValue(const CommandLine& line, std::string_view name);

// Whether a switch (or an option with a value) was given.
bool HasOption(const CommandLine& line, std::string_view name);

// Throws UsageError unless the command line has one operand for each name given, naming the first
// missing ("missing SCRIPT") or the first too many ("unexpected argument extra").
void RequireOperands(const CommandLine& line, const std::vector<std::string>& names);

// The seconds after midnight a --clock-like option names, 0 to 86399.999999; throws UsageError
// naming the option and the value when it is not one.
double TimeOfDayOption(std::string_view option, const std::string& value);

// Tells err "NAME: what is wrong", then the usage, for a command line the program cannot take;
// returns status 2.
int RejectCommandLine(const ProgramUsage& usage, const std::string& problem, std::ostream& err);
