// Checking a typed custom-scenario name before the game accepts it.
#pragma once

#include <string>

// "" when name is a plain picture name (letters, digits, "_" and "-") whose tile-set picture in
// pic/ opens and draws without a fault; otherwise the short message the player is shown.
std::string CheckCustomPicture(const std::string& name);
