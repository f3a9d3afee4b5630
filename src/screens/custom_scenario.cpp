// Checking a typed custom-scenario name before the game accepts it.
#include "screens/custom_scenario.h"

#include <cctype>
#include <utility>

#include "gfx/picture.h"
#include "platform/machine/fatal_error.h"
#include "platform/machine/headless_backend.h"
#include "platform/machine/screen_services.h"

namespace {

// Only letters, digits, "_" and "-": no folder separator, dot, drive letter or control
// character can reach the file path.
bool IsPlainName(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
  }
  return true;
}

}  // namespace

CustomPictureCheck CheckCustomPicture(const std::string& name) {
  if (!IsPlainName(name)) return {"BAD NAME", std::nullopt};
  std::string path;
  try {
    path = ResolvePicturePath("pic/" + name);
  } catch (const FatalError&) {
    return {"NOT FOUND", std::nullopt};
  }
  // Draw it once on a screen of its own: every field is run, so a broken one shows here and not
  // in the middle of the game.
  try {
    TextFile file = OpenTextFile(path);
    HeadlessBackend backend;
    ScreenServices scratch(backend);
    SelectGraphicsMode(scratch);
    scratch.DrawingBudget = kCustomPictureBudget;
    DrawPictureFile(scratch, file, 45, 35);
    return {"", TextFileFromString(file.Name, std::move(file.Data))};
  } catch (const FatalError&) {
    return {"BAD PICTURE", std::nullopt};
  }
}
