// Text bound for the terminal: names from files and typed names shown so that no byte of theirs
// can act as a terminal control, and warning lines on standard error.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The most characters of a text from outside (a drawing string, a script line) that a message
// quotes, so that a message stays readable.
inline constexpr std::size_t kQuotedLength = 80;

// The text with every byte outside 32-126 written as \xNN (two capital hex digits).
std::string PrintableText(std::string_view text);

// The text on one line: every run of blanks and tabs around a line break (a library's message of
// several lines, such as PostgreSQL's) becomes one blank, and a line break at the end goes.
std::string OneLine(std::string_view text);

// One line on standard error, shown as PrintableText.
void PrintWarning(std::string_view text);
