// The top ten kept under a key (the browser's local storage): read back, a damaged value set
// aside and never written over, and storage that cannot be used never stopping the game.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "platform/machine/fatal_error.h"
#include "scores/top_ten_file.h"
#include "scores/top_ten_keyed_store.h"

namespace {

// Storage in memory that can be told to refuse everything, or only writes (as a full one does).
class MemoryStorage : public KeyedStorage {
 public:
  std::optional<std::string> Get(const std::string& key) override {
    if (unavailable) throw FatalError(key + ": unavailable");
    const auto found = texts.find(key);
    if (found == texts.end()) return std::nullopt;
    return found->second;
  }
  void Set(const std::string& key, const std::string& text) override {
    if (unavailable || full) throw FatalError(key + ": full");
    texts[key] = text;
  }
  void Move(const std::string& from, const std::string& to) override {
    if (unavailable || full) throw FatalError(from + ": cannot move it");
    texts[to] = texts.at(from);
    texts.erase(from);
  }

  std::map<std::string, std::string> texts;
  bool unavailable = false;
  bool full = false;
};

// A sound table with a name of its own at the top.
TopTen Table(const std::string& first) {
  TopTen table;
  table.TopScores[1] = 370;
  table.TopNames[1] = first;
  return table;
}

}  // namespace

TEST(TopTenKeyedStore, NothingKeptGivesNothingAndASaveKeepsTheFilesText) {
  MemoryStorage storage;
  std::ostringstream messages;
  TopTenKeyedStore store(storage, "top", messages);
  EXPECT_FALSE(store.Load());
  store.Save(Table("Ada"));
  EXPECT_EQ(storage.texts, (std::map<std::string, std::string>{{"top", TopTenText(Table("Ada"))}}));
  const auto loaded = TopTenKeyedStore(storage, "top", messages).Load();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->TopNames, Table("Ada").TopNames);
  EXPECT_EQ(loaded->TopScores, Table("Ada").TopScores);
  EXPECT_EQ(messages.str(), "");
}

TEST(TopTenKeyedStore, ADamagedValueIsReportedSetAsideAndNeverWrittenOver) {
  MemoryStorage storage;
  storage.texts = {{"top", "PATHLOOM top ten\n1 15 Bo\n"}, {"top.damaged-1", "older\n"}};
  std::ostringstream messages;
  TopTenKeyedStore store(storage, "top", messages);
  EXPECT_FALSE(store.Load());
  EXPECT_EQ(messages.str(),
            "top: damaged, line 2: the score is not a whole number of tens from 0 to 99990; "
            "starting from the placeholders\n"
            "top: the old text is kept as top.damaged-2\n");
  EXPECT_EQ(storage.texts, (std::map<std::string, std::string>{
                               {"top.damaged-1", "older\n"},
                               {"top.damaged-2", "PATHLOOM top ten\n1 15 Bo\n"}}));
  store.Save(Table("Cy"));
  EXPECT_EQ(storage.texts.at("top"), TopTenText(Table("Cy")));
  EXPECT_EQ(storage.texts.at("top.damaged-2"), "PATHLOOM top ten\n1 15 Bo\n");
}

TEST(TopTenKeyedStore, StorageThatCannotBeUsedLeavesTheTopTenToThePage) {
  struct Case {
    const char* what;
    bool unavailable;
    bool full;
    const char* expected;
  };
  const Case cases[] = {
      {"unavailable", true, false,
       "top: unavailable; starting from the placeholders, and the top ten lasts as long as the "
       "page\n"},
      // A damaged value that cannot be moved aside is left as it was, not saved over.
      {"full", false, true,
       "top: damaged, line 1: the line does not end (the file is cut short); starting from the "
       "placeholders\n"
       "top: cannot move it; the top ten lasts as long as the page\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryStorage storage;
    storage.texts = {{"top", "torn"}};
    storage.unavailable = c.unavailable;
    storage.full = c.full;
    std::ostringstream messages;
    TopTenKeyedStore store(storage, "top", messages);
    EXPECT_FALSE(store.Load());
    store.Save(Table("Di"));
    EXPECT_EQ(messages.str(), c.expected);
    EXPECT_EQ(storage.texts, (std::map<std::string, std::string>{{"top", "torn"}}));
  }
}

TEST(TopTenKeyedStore, AFailedSaveIsReportedAndTheNextOneTriedAgain) {
  MemoryStorage storage;
  std::ostringstream messages;
  TopTenKeyedStore store(storage, "top", messages);
  EXPECT_FALSE(store.Load());
  storage.full = true;
  store.Save(Table("Ed"));
  EXPECT_EQ(messages.str(), "top: full; this change of the top ten is not kept\n");
  storage.full = false;
  store.Save(Table("Flo"));
  EXPECT_EQ(storage.texts.at("top"), TopTenText(Table("Flo")));
}
