// The game's fixed pictures (title, banners, result lettering): descriptions turned into files.
#pragma once

#include <map>
#include <string>

// Every description (*.pic) in sourceFolder, rendered and encoded as a picture file: the file
// name its "picture" line gives, mapped to the file's text. Throws FatalError naming the
// description that is broken, or when two descriptions name the same file.
std::map<std::string, std::string> BuildFixedPictures(const std::string& sourceFolder);
// Writes each file into outputFolder. Throws FatalError naming a file that cannot be written.
void WriteFixedPictures(const std::map<std::string, std::string>& files,
                        const std::string& outputFolder);
