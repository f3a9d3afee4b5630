// The BMP loader's fuzz corpus: the seeds are current with the writer, and every file in the
// corpus, seeds and finds alike, is drawn, refused or reported without harm.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bitmap_seeds.h"
#include "gfx/bitmap.h"
#include "platform/asset_file.h"
#include "platform/fatal_error.h"
#include "test_screen.h"

namespace {

const std::filesystem::path kCorpus = std::filesystem::path(PATHLOOM_SOURCE_DIR) / "fuzz/corpus/bitmap";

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

TEST(BitmapCorpus, EveryFileIsDrawnRefusedOrReported) {
  int files = 0;
  int drawn = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kCorpus)) {
    SCOPED_TRACE(entry.path().filename().string());
    TestGame t;
    ByteFile file = OpenByteFile(entry.path().string());
    const bool refused = !ReadBitmapHeader(file).refusal.empty();
    float x = 100;
    float y = 60;
    try {
      ShowBitmapFile(t.game, file, x, y);
      if (!refused) ++drawn;
    } catch (const FatalError& error) {
      EXPECT_NE(std::string(error.what()).find(entry.path().string() + ": "), std::string::npos)
          << error.what();
    }
    EXPECT_TRUE((x == 100 && y == 60) || (x == 0 && y == 0));
    EXPECT_EQ(t.game.clipRight, kScreenWidth - 1);
    EXPECT_EQ(t.game.clipBottom, kScreenHeight - 1);
    EXPECT_EQ(t.game.originX, 0);
    ++files;
  }
  // Every seed is a drawable file.
  EXPECT_GE(files, static_cast<int>(BitmapSeeds().size()));
  EXPECT_GE(drawn, static_cast<int>(BitmapSeeds().size()));
}
