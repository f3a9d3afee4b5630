// The documents that describe the tree keep up with it: the README's Layout block names every
// folder, and docs/fuzzing.md's table every harness.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSource = PATHLOOM_SOURCE_DIR;

// The text between the first line that is `opening` and the next line of "```" after it.
std::string Block(const std::string& text, const std::string& opening) {
  const std::size_t start = text.find(opening);
  if (start == std::string::npos) return "";
  const std::size_t body = text.find('\n', start + opening.size()) + 1;
  return text.substr(body, text.find("\n```", body) - body + 1);
}

// The folders the Layout block names: each line of its own opens with a folder (at the margin,
// or two blanks in, then named from the folder above it: "  machine/" under "src/platform/").
std::set<std::string> NamedFolders(const std::string& block) {
  static const std::regex kEntry(R"re(^( {2})?([A-Za-z0-9._-]+(/[A-Za-z0-9._-]+)*/)( |$))re");
  std::set<std::string> named;
  std::string parent;
  std::smatch match;
  std::istringstream lines(block);
  for (std::string line; std::getline(lines, line);) {
    if (!std::regex_search(line, match, kEntry)) continue;
    if (match[1].matched) {
      named.insert(parent + match[2].str());
    } else {
      parent = match[2].str();
      named.insert(parent);
    }
  }
  return named;
}

// The folders directly in `folder` of the source tree, as paths from its top ending in "/".
std::set<std::string> FoldersIn(const std::string& folder) {
  std::set<std::string> folders;
  for (const auto& entry : fs::directory_iterator(kSource / folder)) {
    if (entry.is_directory()) folders.insert(folder + entry.path().filename().string() + "/");
  }
  return folders;
}

}  // namespace

TEST(Documents, NamedFoldersAreReadFromTheLayoutBlock) {
  const std::set<std::string> named = NamedFolders(
      "src/platform/   the machine:\n"
      "  machine/      screen services,\n"
      "                default palette, not/a/folder/ here\n"
      "src/gfx/        drawing\n"
      "    deeper/     not an entry\n"
      ".ci/            run\n");
  EXPECT_EQ(named, (std::set<std::string>{"src/platform/", "src/platform/machine/", "src/gfx/", ".ci/"}));
}

TEST(Documents, TheReadmesLayoutNamesEveryFolderAndRoom) {
  const std::string readme = FileBytes(kSource / "README.md");
  const std::set<std::string> named = NamedFolders(Block(readme, "### Layout\n\n```"));
  ASSERT_FALSE(named.empty());
  // Every folder at the top, named itself or through one of its own.
  for (const std::string& top : FoldersIn("")) {
    if (top == ".git/" || top == "build/") continue;
    const bool seen = std::any_of(named.begin(), named.end(),
                                  [&](const std::string& name) { return name.starts_with(top); });
    EXPECT_TRUE(seen) << top << " is not in the Layout";
  }
  // Every room of the ladder and every folder of the tests, benchmarks, fuzzers and documents.
  std::set<std::string> wanted;
  for (const char* folder : {"src/", "src/platform/", "tools/lib/", "tests/", "bench/", "fuzz/", "docs/"}) {
    const std::set<std::string> in = FoldersIn(folder);
    wanted.insert(in.begin(), in.end());
  }
  wanted.erase("src/platform/");
  for (const std::string& folder : wanted) EXPECT_EQ(named.count(folder), 1u) << folder << " is not in the Layout";
  // Nothing named that is not there.
  for (const std::string& name : named) EXPECT_TRUE(fs::is_directory(kSource / name)) << name;
  // Every browser test is named in the Layout's line for tests/web/.
  for (const auto& entry : fs::directory_iterator(kSource / "tests/web")) {
    const std::string name = entry.path().stem().string();
    if (!name.ends_with("_test")) continue;
    EXPECT_NE(Block(readme, "### Layout\n\n```").find(name), std::string::npos) << name;
  }
}

TEST(Documents, TheFuzzingTableNamesEveryHarness) {
  const std::string fuzzing = FileBytes(kSource / "docs/fuzzing.md");
  const std::string table = fuzzing.substr(0, fuzzing.find("## Running"));
  static const std::regex kRow(R"re(\n\| `([a-z_]+)` \|)re");
  std::set<std::string> rows;
  for (std::sregex_iterator row(table.begin(), table.end(), kRow), end; row != end; ++row) {
    rows.insert((*row)[1].str());
  }
  std::set<std::string> harnesses;
  for (const auto& entry : fs::directory_iterator(kSource / "fuzz")) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with("_fuzz.cpp")) harnesses.insert(name.substr(0, name.size() - 9));
  }
  EXPECT_FALSE(harnesses.empty());
  EXPECT_EQ(rows, harnesses);
}
