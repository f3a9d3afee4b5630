// Text files read line by line or field by field, as the asset formats need.
#include "platform/files/text_file.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/files/asset_file.h"
#include "platform/machine/fatal_error.h"

namespace {

// Reads a text held whole in memory through one cursor. ReadLine and ReadField both move Position
// on and count line feeds in Line, so calls to them can be mixed, each going on where the last
// stopped. A read at the end throws with the line number, so a caller that does not know the
// length asks AtEndOfFile first. ReadNumber hands its field to LeadingNumber, which gives 0 for
// text without a number.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

[[noreturn]] void PastEnd(const TextFile& file) {
  throw FatalError(file.Name + ": input past end of file (line " + std::to_string(file.Line) +
                   ")");
}

// Consumes a line end at the current position, if there is one.
void SkipLineEnd(TextFile& file) {
  if (file.Position < file.Data.size() && file.Data[file.Position] == '\r') ++file.Position;
  if (file.Position < file.Data.size() && file.Data[file.Position] == '\n') {
    ++file.Position;
    ++file.Line;
  }
}

bool AtLineEnd(const TextFile& file) {
  // Position must be inside the data; callers test that first. A carriage return ends a line only
  // before a line feed or as the last byte, otherwise it is text.
  const char c = file.Data[file.Position];
  return c == '\n' || (c == '\r' && (file.Position + 1 == file.Data.size() ||
                                     file.Data[file.Position + 1] == '\n'));
}

}  // namespace

TextFile OpenTextFile(const std::string& name) {
  auto data = ReadWholeFile(name);
  if (!data) throw FatalError(name + ": file not found");
  return TextFileFromString(name, std::move(*data));
}

TextFile TextFileFromString(std::string name, std::string data) {
  return TextFile{std::move(name), std::move(data), 0, 1};
}

std::string ReadLine(TextFile& file) {
  if (AtEndOfFile(file)) PastEnd(file);
  const std::size_t start = file.Position;
  while (file.Position < file.Data.size() && !AtLineEnd(file)) ++file.Position;
  std::string line = file.Data.substr(start, file.Position - start);
  SkipLineEnd(file);
  return line;
}

std::string ReadField(TextFile& file) {
  if (AtEndOfFile(file)) PastEnd(file);
  while (file.Position < file.Data.size() && IsBlank(file.Data[file.Position])) ++file.Position;
  // The field's characters are found first and taken in one piece.
  std::string field;
  if (file.Position < file.Data.size() && file.Data[file.Position] == '"') {
    const std::size_t start = ++file.Position;
    // Commas and line feeds inside the quotes belong to the field, so Line is counted here too.
    // Without a closing quote the field runs to the end of the data.
    while (file.Position < file.Data.size() && file.Data[file.Position] != '"') {
      if (file.Data[file.Position] == '\n') ++file.Line;
      ++file.Position;
    }
    field.assign(file.Data, start, file.Position - start);
    if (file.Position < file.Data.size()) ++file.Position;  // the closing quote
    while (file.Position < file.Data.size() && file.Data[file.Position] != ',' &&
           !AtLineEnd(file)) {
      ++file.Position;
    }
  } else {
    const std::size_t start = file.Position;
    while (file.Position < file.Data.size() && file.Data[file.Position] != ',' &&
           !AtLineEnd(file)) {
      ++file.Position;
    }
    std::size_t end = file.Position;
    while (end > start && IsBlank(file.Data[end - 1])) --end;
    field.assign(file.Data, start, end - start);
  }
  // A comma leaves a line end after it unread: "a," and a line feed give "a", then an empty field.
  if (file.Position < file.Data.size() && file.Data[file.Position] == ',') {
    ++file.Position;
  } else {
    SkipLineEnd(file);
  }
  return field;
}

float ReadNumber(TextFile& file) { return LeadingNumber(ReadField(file)); }

bool AtEndOfFile(const TextFile& file) { return file.Position >= file.Data.size(); }

void CloseFile(TextFile& file) {
  // With no data left AtEndOfFile is true, so a later read throws.
  file.Data.clear();
  file.Data.shrink_to_fit();
  file.Position = 0;
}

float LeadingNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  // Only a sign, digits and one point are collected, so strtod never sees an exponent: "12e3"
  // gives 12.
  std::string number;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
  bool digits = false;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
    number += text[i++];
    digits = true;
  }
  if (i < text.size() && text[i] == '.') {
    number += text[i++];
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
      number += text[i++];
      digits = true;
    }
  }
  // A lone sign or point gives 0, while "5." and ".5" count as numbers.
  if (!digits) return 0.0f;
  const double value = std::strtod(number.c_str(), nullptr);
  constexpr double kFloatMax = std::numeric_limits<float>::max();
  // Converting a double outside float's range is undefined, so such values are clamped first: 1
  // followed by 39 zeros gives 3.0e38.
  if (!std::isfinite(value) || value > kFloatMax) return value < 0 ? -3.0e38f : 3.0e38f;
  if (value < -kFloatMax) return -3.0e38f;
  return static_cast<float>(value);
}
