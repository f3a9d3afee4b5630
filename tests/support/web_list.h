// The browser build's list of files (files.json) for a test's web folder, written as
// scripts/web_site.mjs writes the build's own.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Writes FOLDER/files.json listing the named files of the folder: each with its type, cached for
// good when its name carries 16 hex digits of a hash (else no-cache), and its .br and .gz
// copies when the folder holds them.
void WriteWebList(const std::filesystem::path& folder, const std::vector<std::string>& names);
