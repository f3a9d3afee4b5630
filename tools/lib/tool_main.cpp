// The frame the asset tools' mains share (see tool_main.h).
#include "tool_main.h"

#include <fstream>
#include <sstream>

#include "platform/fatal_error.h"

void WriteWholeFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw FatalError(path + ": cannot write the file");
}

int RunTool(int argc, const char* const* argv, std::string_view usage, const ToolBody& body,
            std::ostream& err) {
  std::istringstream words{std::string(usage)};
  std::string name;
  words >> name;
  std::size_t wanted = 0;
  for (std::string word; words >> word;) ++wanted;
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (arguments.size() != wanted) {
    err << "usage: " << usage << '\n';
    return 2;
  }
  try {
    body(arguments);
  } catch (const FatalError& error) {
    err << name << ": " << error.what() << '\n';
    return 1;
  }
  return 0;
}
