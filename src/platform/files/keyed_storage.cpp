// The names a storage sets a bad text aside under (see keyed_storage.h).
#include "platform/files/keyed_storage.h"

#include "platform/machine/fatal_error.h"

// Tries numbered set-aside names from 1 upward and hands the first free one to the caller's
// moveTo, which does the actual move.
std::string AsideName(const std::string& name, int n) {
  return name + ".damaged-" + std::to_string(n);
}

void FailNoFreeAsideName(const std::string& name) {
  throw FatalError(name + ": cannot set it aside (" + std::to_string(kMaxAsideNames) +
                   " set-aside copies exist already)");
}

std::string SetAsideUnderFreeName(const std::string& name,
                                  const std::function<bool(const std::string&)>& taken,
                                  const std::function<void(const std::string&)>& moveTo) {
  for (int n = 1; n <= kMaxAsideNames; ++n) {
    const std::string aside = AsideName(name, n);
    if (taken(aside)) continue;
    // If this throws, the exception ends the search and no later number is tried.
    moveTo(aside);
    return aside;
  }
  // Never returns, so no value is needed here.
  FailNoFreeAsideName(name);
}
