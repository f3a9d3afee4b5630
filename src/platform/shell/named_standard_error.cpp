// Standard error under the program's name (see named_standard_error.h).
#include "platform/shell/named_standard_error.h"

#include <iostream>

// previous_ is declared before lines_, so it is already set when lines_ binds to it.
NamedStandardError::NamedStandardError(const std::string& program)
    : previous_(std::cerr.rdbuf()), lines_(program + ": ", *previous_) {
  std::cerr.rdbuf(&lines_);
}

NamedStandardError::~NamedStandardError() {
  lines_.Finish();
  // cerr must let go of lines_ before that member is destroyed.
  std::cerr.rdbuf(previous_);
}

void NamedStandardError::Lines::Finish() {
  const std::lock_guard<std::mutex> hold(lock_);
  if (line_.empty()) return;
  // The added line feed makes Take send the unfinished line.
  Take('\n');
}

// Callers already hold lock_, so Take must not lock it again.
void NamedStandardError::Lines::Take(char c) {
  line_ += c;
  if (c != '\n') return;
  // With the prefix "pathloom: ", "full" goes out as "pathloom: full"; "pathloom: full" stays
  // unchanged.
  if (!line_.starts_with(prefix_)) target_.sputn(prefix_.data(), static_cast<std::streamsize>(prefix_.size()));
  target_.sputn(line_.data(), static_cast<std::streamsize>(line_.size()));
  target_.pubsync();
  line_.clear();
}

int NamedStandardError::Lines::overflow(int c) {
  if (c == traits_type::eof()) return traits_type::not_eof(c);
  const std::lock_guard<std::mutex> hold(lock_);
  Take(traits_type::to_char_type(c));
  return c;
}

std::streamsize NamedStandardError::Lines::xsputn(const char* text, std::streamsize count) {
  const std::lock_guard<std::mutex> hold(lock_);
  // One call may complete several lines or none, all under one lock.
  for (std::streamsize i = 0; i < count; ++i) Take(text[i]);
  return count;
}
