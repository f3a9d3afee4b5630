// Finding the folder the game reads its assets from, wherever the program was started, and
// entering it, so that every asset name stays relative to that folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The usage lines of the games' --data option.
inline constexpr char kDataOptionUsage[] =
    "  --data DIR      the folder of the game's assets (default: the current folder when it\n"
    "                  holds them, else the folder the build or installation knows)\n";

// Refuses a folder an option names ("--data", "--web") that is not one, throwing FatalError
// "OPTION FOLDER: no such folder (the system's reason)" or "...: not a folder (...)".
void RequireFolder(const std::string& option, const std::string& folder);

// Whether the folder holds the font and the tile-set list, the two files every start reads.
bool HoldsGameAssets(const std::filesystem::path& folder);

// The folders the build and the installation know, to try after the current folder: the one
// installed beside the program (share/pathloom), then the source tree's assets/.
std::vector<std::filesystem::path> KnownDataFolders();

// Enters the asset folder: the given one when there is one (it must be a folder holding the font
// and the tile-set list, else it is refused naming it and the system's reason; another file
// missing from it is named by the game when it reads it), else the current folder when it holds the
// assets, else the first known folder that does. Throws FatalError naming every folder it looked
// in when none does.
void EnterDataFolder(const std::optional<std::string>& given,
                     const std::vector<std::filesystem::path>& known);
