// Tests of building the fixed pictures from a folder of descriptions and writing them out.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fatal_message.h"
#include "pictures/fixed_pictures.h"
#include "pictures/picture_description.h"
#include "pictures/picture_encoder.h"
#include "platform/files/asset_file.h"
#include "temp_folder.h"

namespace {

// Descriptions are written into a temporary folder, built into a map from picture name to encoded
// bytes, and written out again. The expected bytes come from rendering and encoding the same text
// directly. Both tests use relative paths throughout, so they rely on the TempFolder being the
// working directory while they run.
const char* const kDot = "picture DOT.TXT\ntransparent 255\nsize 3 2\nrect 1 1 1 1 4\n";
const char* const kBar = "picture bar.txt\nsize 4 1\nrect 0 0 4 1 9\n";

TEST(FixedPictures, EveryDescriptionBecomesItsEncodedFile) {
  TempFolder folder;
  folder.Write("src/dot.pic", kDot);
  folder.Write("src/bar.pic", kBar);
  folder.Write("src/notes.txt", "not a description");
  // Keys come from each description's "picture" line, not its file name: dot.pic yields DOT.TXT.
  // The notes.txt file is passed over, leaving two entries.
  const auto files = BuildFixedPictures("src");
  ASSERT_EQ(files.size(), 2u);
  const RenderedPicture dot = RenderPictureDescription("dot", kDot);
  const RenderedPicture bar = RenderPictureDescription("bar", kBar);
  EXPECT_EQ(files.at("DOT.TXT"), EncodePicture(dot.image, 255));
  EXPECT_EQ(files.at("bar.txt"), EncodePicture(bar.image));

  // WriteFixedPictures does not create its target folder; the last check below shows it failing on
  // an absent one.
  std::filesystem::create_directory("out");
  WriteFixedPictures(files, "out");
  EXPECT_EQ(ReadWholeFile("out/DOT.TXT"), files.at("DOT.TXT"));
  EXPECT_EQ(ReadWholeFile("out/bar.txt"), files.at("bar.txt"));
}

TEST(FixedPictures, ProblemsNameTheirFiles) {
  TempFolder folder;
  folder.Write("twice/a.pic", kDot);
  // Same text under a second file name, so both claim DOT.TXT; the error names b.pic, the later
  // one.
  folder.Write("twice/b.pic", kDot);
  EXPECT_EQ(FatalMessage([] { BuildFixedPictures("twice"); }),
            "twice/b.pic: another description already makes DOT.TXT");
  folder.Write("broken/a.pic", "picture A.TXT\nsize 2 2\nsquare 1\n");
  EXPECT_EQ(FatalMessage([] { BuildFixedPictures("broken"); }),
            "broken/a.pic: line 3: unknown step 'square'");
  EXPECT_NE(FatalMessage([] { BuildFixedPictures("absent"); }).find("absent: cannot list"),
            std::string::npos);
  EXPECT_EQ(FatalMessage([] { WriteFixedPictures({{"X.TXT", "x"}}, "absent"); }),
            "absent/X.TXT: cannot write the file (No such file or directory)");
}

}  // namespace
