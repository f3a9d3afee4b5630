// How both executables end: the status of a normal end, or a fatal message and status 1.
#pragma once

#include <exception>
#include <iostream>

#include "platform/machine/fatal_error.h"
#include "platform/files/terminal_text.h"

// Runs body; a ProgramExit gives its status, a FatalError prints its message to standard error
// and gives 1. Whatever the game printed to standard output goes out first. A message may hold
// names from files, so it is printed as PrintableText.
template <typename Body>
int RunToExitStatus(const char* program, Body&& body) {
  try {
    body();
    return 0;
  } catch (const ProgramExit& exit) {
    std::cout.flush();
    return exit.Status;
  } catch (const FatalError& error) {
    std::cout.flush();
    std::cerr << PrintableText(error.what()) << '\n';
    return 1;
  } catch (const std::exception& error) {
    std::cout.flush();
    std::cerr << program << ": " << PrintableText(error.what()) << '\n';
    return 1;
  }
}
