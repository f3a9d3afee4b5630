// The asset checker: loads every file the game reads from a folder, lists what is wrong with
// each, and renders contact sheets of the scenarios' tile sets.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// Every problem found in the folder, one line each as "file: line/field: what is wrong", in the
// order the files are checked: the font, the tile-set list, the fixed pictures, the scenario
// pictures it names, the sprite sheet. A broken file does not stop the check of the others.
// The folder is entered for the check and left again.
std::vector<std::string> CheckAssets(const std::string& folder);

// Writes an indexed PNG of the tile set of scenario 1 to 12, or of all twelve one under another
// when scenario is 0: the 13 tiles by code with their labels, the start marker, and a sample
// route of tiles side by side, in the palette the game shows them in. Throws FatalError when a
// tile set cannot be drawn or the PNG cannot be written.
void WriteContactSheet(const std::string& folder, int scenario, const std::string& pngPath);

// pathloom-check-assets [FOLDER] [--sheet SCENARIO|all --out FILE.png]: prints each problem to
// err as "pathloom-check-assets: FILE: what is wrong" and returns 1 when there are any, names the
// folder on out and returns 0 when there are none; a wrong command line is told on err with the
// usage, status 2; --help and --version answer on out with 0.
int RunAssetChecker(const std::vector<std::string>& arguments, std::ostream& out,
                    std::ostream& err);
