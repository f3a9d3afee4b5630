// A place that keeps texts under names between runs: files named by their paths, or a web
// page's local storage. A store reads a text, sets a bad one aside and replaces it through it.
#pragma once

#include <functional>
#include <optional>
#include <string>

// What reading the text kept under a name found: nothing there, the text, or what is wrong.
struct StoredText {
  std::optional<std::string> Text;  // the text kept; none when there is none or it is not read
  std::string Problem;              // what is wrong, without the name; empty when all is well
  // The problem is no fault of the text (what is kept there is something else, or cannot be
  // read, or the storage cannot be used): it is left as it is, and nothing is saved over it.
  bool LeaveAlone = false;
};

class KeyedStorage {
 public:
  virtual ~KeyedStorage() = default;
  // Reads the text kept under name. A problem without LeaveAlone is a value that is there but
  // is not one to read (too large): it may be set aside like a text that does not parse.
  virtual StoredText Read(const std::string& name) = 0;
  // Moves what is kept under name, unchanged, to the first free NAME.damaged-N (N from 1),
  // never replacing another value, and returns that name. Throws FatalError naming name and
  // the reason when it cannot; name is then left as it was.
  virtual std::string SetAside(const std::string& name) = 0;
  // Keeps text under name in place of what was there, so that a reader finds the old text
  // whole or the new one whole. Throws FatalError naming name and the reason when it cannot.
  virtual void Replace(const std::string& name, const std::string& text) = 0;
  // Runs change while no other program changes what is kept under name, so that a change may
  // read the text and replace it without losing another's change made in between. A storage
  // no other program shares has nothing to hold and just runs change.
  virtual void WhileHeld(const std::string& name, const std::function<void()>& change) {
    static_cast<void>(name);
    change();
  }
};

// How many set-aside names NAME.damaged-N are tried before giving up.
inline constexpr int kMaxAsideNames = 1000;

// The n-th set-aside name of name: NAME.damaged-N.
std::string AsideName(const std::string& name, int n);

// Throws FatalError "NAME: cannot set it aside (1000 set-aside copies exist already)".
[[noreturn]] void FailNoFreeAsideName(const std::string& name);

// SetAside for a storage that cannot refuse to replace a name by itself: asks taken of each
// set-aside name in turn, calls moveTo with the first free one and returns it. Failures of
// taken and moveTo go through as they are thrown.
std::string SetAsideUnderFreeName(const std::string& name,
                                  const std::function<bool(const std::string&)>& taken,
                                  const std::function<void(const std::string&)>& moveTo);
