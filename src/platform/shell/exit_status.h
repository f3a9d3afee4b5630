// How every program ends: the status of a normal end, a fatal message and status 1, or a
// command line it cannot take told with its usage and status 2.
#pragma once

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "platform/files/terminal_text.h"
#include "platform/machine/fatal_error.h"
#include "platform/shell/closed_pipe.h"
#include "platform/shell/command_line.h"
#include "platform/shell/named_standard_error.h"

// Runs body; a ProgramExit gives its status, a FatalError or any other exception prints
// "PROGRAM: message" to err (standard error) and gives 1. Whatever the program printed to standard
// output goes out first. A message may hold names from files, so it is printed as PrintableText,
// and a library's message of several lines is folded onto one.
template <typename Body>
int RunToExitStatus(const std::string& program, Body&& body, std::ostream& err = std::cerr) {
  try {
    body();
    return 0;
  } catch (const ProgramExit& exit) {
    std::cout.flush();
    return exit.Status;
  } catch (const std::exception& error) {
    std::cout.flush();
    err << program << ": " << PrintableText(OneLine(error.what())) << '\n';
    return 1;
  }
}

// A program's main: closed pipes ignored first (KeepGoingOnClosedPipes), then --help and
// --version answered on out (standard output); else the options
// that parse (a function of the arguments that throws UsageError) reads, and body run on them as
// RunToExitStatus runs it, every line it writes to standard error under the program's name. A
// UsageError is told on err (standard error) with the usage, status 2.
template <typename Parse, typename Body>
int RunProgram(const ProgramUsage& usage, const std::vector<std::string>& arguments, Parse&& parse,
               Body&& body, std::ostream& out = std::cout, std::ostream& err = std::cerr) {
  KeepGoingOnClosedPipes();
  try {
    if (const auto answered = AnswerStandardOption(arguments, usage, out)) return *answered;
    auto options = parse(arguments);
    return RunToExitStatus(
        usage.Name,
        [&] {
          const NamedStandardError named(usage.Name);
          body(options);
        },
        err);
  } catch (const UsageError& error) {
    return RejectCommandLine(usage, error.what(), err);
  }
}
