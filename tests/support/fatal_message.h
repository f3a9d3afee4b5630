// The message of the FatalError an action throws, for tests of error reports.
#pragma once

#include <functional>
#include <string>

#include "platform/machine/fatal_error.h"

// The message, or "(no error)" when the action returns normally.
inline std::string FatalMessage(const std::function<void()>& action) {
  try {
    action();
  } catch (const FatalError& error) {
    return error.what();
  }
  return "(no error)";
}
