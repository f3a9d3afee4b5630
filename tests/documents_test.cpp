// The documents that describe the tree keep up with it: the README's Layout block names every
// folder, and docs/fuzzing.md's table every harness.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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

namespace {

// The Markdown documents a reader follows: the README and docs/.
std::vector<fs::path> Documents() {
  std::vector<fs::path> documents = {kSource / "README.md"};
  for (const auto& entry : fs::directory_iterator(kSource / "docs")) {
    if (entry.path().extension() == ".md") documents.push_back(entry.path());
  }
  return documents;
}

// The lines of a document outside its fenced blocks (the fence lines themselves included), or
// the lines inside them.
std::vector<std::string> Lines(const std::string& text, bool fenced) {
  std::vector<std::string> lines;
  bool inside = false;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("```")) {
      inside = !inside;
      if (!fenced) lines.push_back(line);
      continue;
    }
    if (inside == fenced) lines.push_back(line);
  }
  return lines;
}

}  // namespace

TEST(Documents, HeadingsGoDownOneLevelAtATimeAndNoLineIntroducesNothing) {
  for (const fs::path& document : Documents()) {
    SCOPED_TRACE(document.filename().string());
    const std::vector<std::string> lines = Lines(FileBytes(document), false);
    std::size_t level = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      const std::size_t hashes = line.find_first_not_of('#');
      if (hashes > 0 && hashes != std::string::npos && line[hashes] == ' ') {
        EXPECT_LE(hashes, level + 1) << line;
        level = hashes;
      }
      // A paragraph ending in a colon opens a table, a list or a block right below it.
      const bool endsParagraph = i + 1 < lines.size() && lines[i + 1].empty();
      if (!line.ends_with(":") || !endsParagraph || i + 2 >= lines.size()) continue;
      const std::string& next = lines[i + 2];
      EXPECT_TRUE(next.starts_with("|") || next.starts_with("- ") || next.starts_with("```") ||
                  next.starts_with("    "))
          << "'" << line << "' is followed by '" << next << "'";
    }
  }
}

TEST(Documents, TheirCommandsUsePresetsThatExistAndWriteOnlyWhereGitIgnoresIt) {
  const std::string presets = FileBytes(kSource / "CMakePresets.json");
  // The presets of each kind, by name: "configurePresets", "buildPresets", "testPresets".
  auto hasPreset = [&](const std::string& kind, const std::string& name) {
    const std::size_t start = presets.find("\"" + kind + "\"");
    const std::size_t end = presets.find(']', start);
    return start != std::string::npos &&
           presets.substr(start, end - start).find("\"name\": \"" + name + "\"") != std::string::npos;
  };
  static const std::regex kPreset(R"re((cmake --build|cmake|ctest) --preset ([a-z]+))re");
  static const std::regex kOutput(R"re(--(record|out) ([^ `]+))re");
  for (const fs::path& document : Documents()) {
    SCOPED_TRACE(document.filename().string());
    const std::string text = FileBytes(document);
    for (std::sregex_iterator use(text.begin(), text.end(), kPreset), end; use != end; ++use) {
      const std::string tool = (*use)[1];
      const std::string kind =
          tool == "ctest" ? "testPresets" : tool == "cmake" ? "configurePresets" : "buildPresets";
      EXPECT_TRUE(hasPreset(kind, (*use)[2])) << (*use)[0];
    }
    for (const std::string& line : Lines(text, true)) {
      // A build runs as many jobs as the scripts do.
      if (line.find("cmake --build ") != std::string::npos && line.find("--preset") == std::string::npos) {
        EXPECT_NE(line.find(" -j"), std::string::npos) << line;
      }
      // A file a command makes lands in build/ or a temporary folder, never beside the sources.
      std::smatch output;
      if (std::regex_search(line, output, kOutput)) {
        const std::string file = output[2];
        EXPECT_TRUE(file.starts_with("build/") || file.starts_with("/tmp/") || file == "FILE") << line;
      }
    }
  }
}

TEST(Documents, TheReadmesScoresExampleMakesItsFolderAndItsReferenceBuildIsExplained) {
  const std::string readme = FileBytes(kSource / "README.md");
  std::smatch example;
  ASSERT_TRUE(std::regex_search(readme, example, std::regex(R"re(build/release/pathloom --scores (~/[^ \n]+)/[^/ \n]+\n)re")));
  const std::size_t block = readme.rfind("```sh\n", static_cast<std::size_t>(example.position(0)));
  EXPECT_NE(readme.substr(block, static_cast<std::size_t>(example.position(0)) - block).find("mkdir -p " + example[1].str()),
            std::string::npos)
      << "the game makes the file, not its folder";
  if (readme.find("=OLD/") != std::string::npos) {
    EXPECT_NE(readme.find("`OLD` stands for"), std::string::npos);
  }
}
