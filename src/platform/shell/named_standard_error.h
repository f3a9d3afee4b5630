// Standard error under the program's name: every line a program writes there while it runs
// (a warning of the top ten, of a recording, of a script) in the one form "PROGRAM: ...".
#pragma once

#include <mutex>
#include <streambuf>
#include <string>
#include <utility>

// While it lives, each line written to std::cerr goes out with "PROGRAM: " before it, unless it
// starts so already (a message that names the program itself). A line goes out whole, when its
// line feed comes; a last line without one goes out when this ends. Lines of several threads
// are kept whole apart only as far as each writes its line in one piece, as with plain cerr.
class NamedStandardError {
 public:
  explicit NamedStandardError(const std::string& program);
  ~NamedStandardError();
  NamedStandardError(const NamedStandardError&) = delete;
  NamedStandardError& operator=(const NamedStandardError&) = delete;

 private:
  // The stream buffer that collects a line and hands it on, named, to standard error's own.
  class Lines : public std::streambuf {
   public:
    // Lines named by prefix ("pathloom: "), handed on to target.
    Lines(std::string prefix, std::streambuf& target) : prefix_(std::move(prefix)), target_(target) {}
    // Hands on the line begun, if any.
    void Finish();

   protected:
    int overflow(int c) override;                                               // one character
    std::streamsize xsputn(const char* text, std::streamsize count) override;  // several

   private:
    void Take(char c);  // adds a character, handing the line on at its line feed
    std::string prefix_;       // "PROGRAM: "
    std::streambuf& target_;   // standard error's own buffer
    std::string line_;         // the line begun
    std::mutex lock_;          // one writer at a time
  };

  std::streambuf* previous_;  // std::cerr's own buffer, given back at the end
  Lines lines_;
};
