// Text files read line by line or field by field, as the asset formats need.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct TextFile {
  std::string Name;
  std::string Data;
  std::size_t Position = 0;
  int Line = 1;  // the line the next read starts on, for messages
};

// Throws FatalError "NAME: file not found" when the file is missing.
TextFile OpenTextFile(const std::string& name);
// A text file from bytes already in memory (tests, fuzzers, the asset checker).
TextFile TextFileFromString(std::string name, std::string data);

// One line without its line end (LF or CR LF).
std::string ReadLine(TextFile& file);
// One field: leading blanks skipped; ends at a comma or the line end, which is consumed. A field
// that starts with a double quote runs to the next double quote, without the quotes, and the
// rest of the line up to the next comma is skipped. Trailing blanks of an unquoted field go.
std::string ReadField(TextFile& file);
// A field converted to the decimal number at its start (0 without one).
float ReadNumber(TextFile& file);
bool AtEndOfFile(const TextFile& file);
void CloseFile(TextFile& file);

// The decimal number at the start of a text, blanks before it skipped; 0 without one.
float LeadingNumber(std::string_view text);
