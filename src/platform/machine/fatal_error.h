// The two ways the program stops: a fatal condition with a message, or a normal end with a status.
#pragma once

#include <stdexcept>
#include <string>

// A missing asset, a broken drawing string, input past the end of a file: the executables catch
// it at the top, print its message to standard error and exit with status 1.
class FatalError : public std::runtime_error {
 public:
  explicit FatalError(const std::string& message) : std::runtime_error(message) {}
};

// Thrown to end the program normally: the exit screen, a closed window, the end of a script.
struct ProgramExit {
  int Status = 0;
};
