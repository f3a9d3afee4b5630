// The frame the asset tools' mains share (see tool_main.h).
#include "tool_main.h"

#include <sstream>

#include "platform/fatal_error.h"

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
