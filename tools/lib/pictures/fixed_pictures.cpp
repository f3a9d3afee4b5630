// The game's fixed pictures (see fixed_pictures.h).
#include "pictures/fixed_pictures.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "pictures/picture_description.h"
#include "pictures/picture_encoder.h"
#include "platform/machine/fatal_error.h"
#include "platform/files/text_file.h"
#include "platform/files/asset_file.h"

// Renders and encodes the descriptions into a map held in memory, which a separate function then
// writes out. A broken description or a clash of names therefore throws before this code has
// written any picture.
std::map<std::string, std::string> BuildFixedPictures(const std::string& sourceFolder) {
  std::vector<std::filesystem::path> sources;
  std::error_code error;
  // A failed open or increment ends the loop just as the last entry does; the check of error after
  // it tells them apart.
  for (std::filesystem::directory_iterator it(sourceFolder, error), end; !error && it != end;
       it.increment(error)) {
    if (it->path().extension() == ".pic") sources.push_back(it->path());
  }
  if (error) throw FatalError(sourceFolder + ": cannot list the folder (" + error.message() + ")");
  // Directory order is unspecified; sorting fixes which of two clashing descriptions gets the
  // blame.
  std::sort(sources.begin(), sources.end());

  std::map<std::string, std::string> files;
  for (const auto& source : sources) {
    const std::string name = source.generic_string();
    const RenderedPicture picture = RenderPictureDescription(name, OpenTextFile(name).Data);
    if (files.count(picture.fileName) != 0) {
      throw FatalError(name + ": another description already makes " + picture.fileName);
    }
    files[picture.fileName] = EncodePicture(picture.image, picture.transparent);
  }
  return files;
}

void WriteFixedPictures(const std::map<std::string, std::string>& files,
                        const std::string& outputFolder) {
  for (const auto& [fileName, text] : files) {
    // Files go out in name order, so a throw here leaves the earlier ones written.
    WriteWholeFile(outputFolder + "/" + fileName, text);
  }
}
