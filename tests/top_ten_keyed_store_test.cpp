// The one top-ten store over a keyed storage: a table read back, a damaged text set aside and
// never written over, and every failure of the storage (told to fail on demand, so that root
// meets them too) reported in the storage's words without stopping the game or saving over
// what is kept.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "platform/machine/fatal_error.h"
#include "scores/top_ten_file.h"
#include "scores/top_ten_keyed_store.h"

namespace {

// Storage in memory that fails on demand: Read answers a problem in place of what is kept,
// SetAside and Replace throw a reason, each when told to.
class MemoryStorage : public KeyedStorage {
 public:
  // The text kept under name, or the problem it is told to answer.
  StoredText Read(const std::string& name) override {
    if (read) return *read;
    const auto found = texts.find(name);
    if (found == texts.end()) return {};
    return {found->second, ""};
  }
  // Moves the text to the first free set-aside name, as the page storage does, or fails.
  std::string SetAside(const std::string& name) override {
    if (!asideFailure.empty()) throw FatalError(name + ": " + asideFailure);
    return SetAsideUnderFreeName(
        name, [this](const std::string& aside) { return texts.contains(aside); },
        [this, &name](const std::string& aside) {
          texts[aside] = texts.at(name);
          texts.erase(name);
        });
  }
  // Keeps text under name, or fails.
  void Replace(const std::string& name, const std::string& text) override {
    if (!saveFailure.empty()) throw FatalError(name + ": " + saveFailure);
    texts[name] = text;
  }

  std::map<std::string, std::string> texts;
  std::optional<StoredText> read;  // what Read answers for every name, when set
  std::string asideFailure;        // the reason SetAside fails with; empty when it works
  std::string saveFailure;         // the reason Replace fails with; empty when it works
};

// What a storage keeps: each name's text.
using Texts = std::map<std::string, std::string>;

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
  TopTenKeyedStore store(storage, "top", kPageWords, messages);
  EXPECT_FALSE(store.Load());
  store.Save(Table("Ada"));
  EXPECT_EQ(storage.texts, (Texts{{"top", TopTenText(Table("Ada"))}}));
  const auto loaded = TopTenKeyedStore(storage, "top", kPageWords, messages).Load();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->TopNames, Table("Ada").TopNames);
  EXPECT_EQ(loaded->TopScores, Table("Ada").TopScores);
  EXPECT_EQ(messages.str(), "");
}

TEST(TopTenKeyedStore, ADamagedValueIsReportedSetAsideAndNeverWrittenOver) {
  MemoryStorage storage;
  storage.texts = {{"top", "PATHLOOM top ten\n1 15 Bo\n"}, {"top.damaged-1", "older\n"}};
  std::ostringstream messages;
  TopTenKeyedStore store(storage, "top", kPageWords, messages);
  EXPECT_FALSE(store.Load());
  EXPECT_EQ(messages.str(),
            "top: damaged, line 2: the score is not a whole number of tens from 0 to 99990; "
            "starting from the placeholders\n"
            "top: the old text is kept as top.damaged-2\n");
  EXPECT_EQ(storage.texts, (Texts{{"top.damaged-1", "older\n"},
                                  {"top.damaged-2", "PATHLOOM top ten\n1 15 Bo\n"}}));
  store.Save(Table("Cy"));
  EXPECT_EQ(storage.texts.at("top"), TopTenText(Table("Cy")));
  EXPECT_EQ(storage.texts.at("top.damaged-2"), "PATHLOOM top ten\n1 15 Bo\n");
}

TEST(TopTenKeyedStore, EveryFailureIsReportedInTheStoragesWordsAndNothingIsSavedOverWhatIsKept) {
  using Use = TopTenKeyedStore::Use;
  const std::string sound = TopTenText(Table("Kept"));
  const std::string large(5000, 'x');
  const std::string torn =
      ": damaged, line 1: the line does not end (the file is cut short); starting from the "
      "placeholders";
  const StoredText ioError{std::nullopt, "cannot read the top ten (Input/output error)", true};
  const StoredText device{std::nullopt, "not a regular file but a device", true};
  const StoredText tooLarge{std::nullopt, "too large for a top ten (5000 bytes)", false};
  const struct {
    const char* what;
    StoreWords words;
    std::string name;
    Texts before;                    // what the storage keeps at start
    std::optional<StoredText> read;  // what it answers instead, when it cannot be read
    std::string asideFailure;
    std::string saveFailure;
    Use use;
    std::string messages;
    Texts after;  // what it keeps after Load and one Save
  } cases[] = {
      // What cannot be read, and what must be left alone, is never set aside nor saved over.
      {"a file that cannot be read", kFileWords, "scores.txt", {{"scores.txt", sound}}, ioError,
       "", "", Use::ReadAndSave,
       "scores.txt: cannot read the top ten (Input/output error); starting from the "
       "placeholders, and this run saves nothing\n",
       {{"scores.txt", sound}}},
      {"no regular file", kFileWords, "scores.txt", {}, device, "", "", Use::ReadAndSave,
       "scores.txt: not a regular file but a device; starting from the placeholders, and this "
       "run saves nothing\n",
       {}},
      {"a page storage that cannot be used", kPageWords, "top", {{"top", "torn"}},
       StoredText{std::nullopt, "unavailable", true}, "", "", Use::ReadAndSave,
       "top: unavailable; starting from the placeholders, and the top ten lasts as long as the "
       "page\n",
       {{"top", "torn"}}},
      {"a file that cannot be read, read only", kFileWords, "scores.txt",
       {{"scores.txt", sound}}, ioError, "", "", Use::ReadOnly,
       "scores.txt: cannot read the top ten (Input/output error); starting from the "
       "placeholders, and this run saves nothing\n",
       {{"scores.txt", sound}}},
      // A value too large to read is set aside as a damaged text is.
      {"a file too large to read", kFileWords, "scores.txt", {{"scores.txt", large}}, tooLarge,
       "", "", Use::ReadAndSave,
       "scores.txt: too large for a top ten (5000 bytes); starting from the placeholders\n"
       "scores.txt: the old file is kept as scores.txt.damaged-1\n",
       {{"scores.txt.damaged-1", large}, {"scores.txt", TopTenText(Table("Saved"))}}},
      // A damaged text that cannot be set aside is left as it was, not saved over.
      {"a file that cannot be set aside", kFileWords, "scores.txt", {{"scores.txt", "torn"}},
       std::nullopt, "cannot set it aside (Permission denied)", "", Use::ReadAndSave,
       "scores.txt" + torn +
           "\nscores.txt: cannot set it aside (Permission denied); the top ten of this run is "
           "not saved\n",
       {{"scores.txt", "torn"}}},
      {"a full page storage", kPageWords, "top", {{"top", "torn"}}, std::nullopt,
       "cannot move it", "full", Use::ReadAndSave,
       "top" + torn + "\ntop: cannot move it; the top ten lasts as long as the page\n",
       {{"top", "torn"}}},
      // A save that fails after the damaged text was set aside keeps the text aside.
      {"a file that cannot be saved", kFileWords, "scores.txt", {{"scores.txt", "torn"}},
       std::nullopt, "",
       "cannot save it: cannot make a temporary file beside it (Read-only file system)",
       Use::ReadAndSave,
       "scores.txt" + torn +
           "\nscores.txt: the old file is kept as scores.txt.damaged-1\n"
           "scores.txt: cannot save it: cannot make a temporary file beside it (Read-only file "
           "system)\n",
       {{"scores.txt.damaged-1", "torn"}}},
      {"a page storage that cannot be saved in", kPageWords, "top", {{"top", "torn"}},
       std::nullopt, "", "full", Use::ReadAndSave,
       "top" + torn +
           "\ntop: the old text is kept as top.damaged-1\n"
           "top: full; this change of the top ten is not kept\n",
       {{"top.damaged-1", "torn"}}},
      // Read only, a damaged text is named and left where it is, though it could be moved.
      {"a damaged file, read only", kFileWords, "scores.txt", {{"scores.txt", "torn"}},
       std::nullopt, "", "", Use::ReadOnly,
       "scores.txt" + torn + ", the file left as it is\n",
       {{"scores.txt", "torn"}}},
      {"a damaged page text, read only", kPageWords, "top", {{"top", "torn"}}, std::nullopt, "",
       "", Use::ReadOnly, "top" + torn + ", the text left as it is\n", {{"top", "torn"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryStorage storage;
    storage.texts = c.before;
    storage.read = c.read;
    storage.asideFailure = c.asideFailure;
    storage.saveFailure = c.saveFailure;
    std::ostringstream messages;
    TopTenKeyedStore store(storage, c.name, c.words, messages, c.use);
    EXPECT_FALSE(store.Load());
    store.Save(Table("Saved"));
    EXPECT_EQ(messages.str(), c.messages);
    EXPECT_EQ(storage.texts, c.after);
  }
}

TEST(TopTenKeyedStore, AFailedSaveIsReportedAndTheNextOneTriedAgain) {
  const struct {
    StoreWords words;
    std::string reason;
    std::string message;
  } cases[] = {
      {kPageWords, "full", "top: full; this change of the top ten is not kept\n"},
      {kFileWords, "cannot save it: cannot write top.tmp-a1b2c3 (No space left on device)",
       "top: cannot save it: cannot write top.tmp-a1b2c3 (No space left on device)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    MemoryStorage storage;
    std::ostringstream messages;
    TopTenKeyedStore store(storage, "top", c.words, messages);
    EXPECT_FALSE(store.Load());
    storage.saveFailure = c.reason;
    store.Save(Table("Ed"));
    EXPECT_EQ(messages.str(), c.message);
    storage.saveFailure = "";
    store.Save(Table("Flo"));
    EXPECT_EQ(storage.texts.at("top"), TopTenText(Table("Flo")));
  }
}

TEST(TopTenKeyedStore, MessagesShowEveryByteOfANameAsTerminalSafeText) {
  // A typed name may hold a terminal's escape sequences; the page's key is filtered alike.
  const StoreWords words[] = {kFileWords, kPageWords};
  for (const StoreWords& w : words) {
    SCOPED_TRACE(w.Kept);
    MemoryStorage storage;
    storage.read = StoredText{std::nullopt, "not a regular file but a pipe", true};
    std::ostringstream messages;
    TopTenKeyedStore(storage, "\x1b[2Jscores\n.txt", w, messages).Load();
    EXPECT_EQ(messages.str(), "\\x1B[2Jscores\\x0A.txt: not a regular file but a pipe; starting "
                              "from the placeholders, and " + std::string(w.SaveNothing) + "\n");
  }
}

TEST(TopTenKeyedStore, ASetAsideGivesUpAfterAThousandNamesAndSavesNothing) {
  MemoryStorage storage;
  storage.texts = {{"top", "torn"}};
  for (int n = 1; n <= kMaxAsideNames; ++n) storage.texts[AsideName("top", n)] = "older";
  std::ostringstream messages;
  TopTenKeyedStore store(storage, "top", kPageWords, messages);
  EXPECT_FALSE(store.Load());
  store.Save(Table("Gus"));
  EXPECT_EQ(messages.str(),
            "top: damaged, line 1: the line does not end (the file is cut short); starting from "
            "the placeholders\n"
            "top: cannot set it aside (1000 set-aside copies exist already); the top ten lasts "
            "as long as the page\n");
  EXPECT_EQ(storage.texts.at("top"), "torn");
}
