// The BMP loader's fuzz seeds: the committed files are current with the writer, and each one is
// drawn in full, so that the fuzzer starts from files that reach the drawing code. (Every file
// in the corpus also runs through the harness itself in the fuzz regression test.)
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "image/bitmap_seeds.h"
#include "gfx/bitmap.h"
#include "platform/files/asset_file.h"
#include "test_screen.h"

namespace {

const std::filesystem::path kCorpus =
    std::filesystem::path(PATHLOOM_SOURCE_DIR) / "fuzz/corpus/bitmap";

}  // namespace

TEST(BitmapCorpus, SeedsAreCurrent) {
  for (const SeedFile& seed : BitmapSeeds()) {
    const auto committed = ReadWholeFile((kCorpus / seed.name).string());
    ASSERT_TRUE(committed.has_value())
        << seed.name << " is missing: run pathloom-make-bitmap-seeds fuzz/corpus/bitmap";
    EXPECT_TRUE(*committed == seed.bytes)
        << seed.name << " is out of date: run pathloom-make-bitmap-seeds fuzz/corpus/bitmap";
  }
}

TEST(BitmapCorpus, EverySeedIsDrawn) {
  for (const SeedFile& seed : BitmapSeeds()) {
    SCOPED_TRACE(seed.name);
    ByteFile probe = ByteFileFromString(seed.name, seed.bytes);
    EXPECT_EQ(ReadBitmapHeader(probe).Refusal, "");
    TestGame t;
    const auto blank = t.game.Frame;
    ByteFile file = ByteFileFromString(seed.name, seed.bytes);
    float x = 100;
    float y = 60;
    EXPECT_NO_THROW(ShowBitmapFile(t.game, file, x, y));
    EXPECT_NE(t.game.Frame, blank);
  }
}
