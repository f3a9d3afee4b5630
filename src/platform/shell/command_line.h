// The command line every program shares: --help and --version, its own options, and the usage
// shown for a command line it cannot take.
#pragma once

#include <initializer_list>
#include <iosfwd>
#include <map>
#include <optional>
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

// The arguments after the program's name.
std::vector<std::string> ArgumentsOf(int argc, const char* const* argv);

// Whether an argument is an option: "-" alone is an operand (standard input for some programs).
bool IsOption(std::string_view argument);

// Answers --help (the usage and the two standard options on out) or --version (name and version on out) when either stands
// among the arguments, with status 0; nothing when neither does.
std::optional<int> AnswerStandardOption(const std::vector<std::string>& arguments,
                                        const ProgramUsage& usage, std::ostream& out);

// Reads the arguments against the options the program takes; nothing for an unknown option or
// an option without its value.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& arguments,
                                            std::initializer_list<OptionSpec> specs);

// The value of an option that takes one, when it was given.
std::optional<std::string> OptionValue(const CommandLine& line, std::string_view name);

// Shows the usage on err for a command line the program cannot take; returns status 2.
int RejectCommandLine(const ProgramUsage& usage, std::ostream& err);
