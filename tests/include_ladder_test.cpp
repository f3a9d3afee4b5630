// The folders under src/ form a one-way ladder: no include points up it, and no files include
// each other, directly or round a longer circle.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

const std::string kSourceDir = PATHLOOM_SOURCE_DIR;

// The rung of each folder: a file includes files of its own rung or of a lower one. Folders on
// one rung may include each other's files in one direction only.
const std::map<std::string, int> kRungs = {
    {"platform", 0}, {"gfx", 1}, {"game", 2}, {"screens", 3}, {"records", 3}, {"flow", 4}, {"app", 5}};

// One `#include "..."`: the including file and the included one, both as paths under src/.
struct Include {
  std::string from;
  std::string to;
};

using Graph = std::map<std::string, std::set<std::string>>;

std::string Folder(const std::string& path) { return path.substr(0, path.find('/')); }

// A header and its source count as one unit: board.cpp including character.h and character.cpp
// including board.h is a circle.
std::string Unit(const std::string& path) { return fs::path(path).replace_extension().generic_string(); }

std::vector<Include> ReadIncludes(const fs::path& root) {
  static const std::regex kQuotedInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");
  std::vector<Include> includes;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string extension = entry.path().extension().string();
    if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
    const std::string from = fs::relative(entry.path(), root).generic_string();
    std::ifstream in(entry.path());
    std::smatch match;
    for (std::string line; std::getline(in, line);) {
      if (std::regex_search(line, match, kQuotedInclude)) includes.push_back({from, match[1].str()});
    }
  }
  std::sort(includes.begin(), includes.end(),
            [](const Include& a, const Include& b) { return a.from + " " + a.to < b.from + " " + b.to; });
  return includes;
}

// Every circle that a depth-first walk of the graph closes, each as "a -> b -> a".
std::vector<std::string> Circles(const Graph& graph) {
  std::vector<std::string> circles;
  std::set<std::string> done;
  std::vector<std::string> path;
  auto visit = [&](auto&& self, const std::string& node) -> void {
    path.push_back(node);
    const auto edges = graph.find(node);
    if (edges != graph.end()) {
      for (const std::string& next : edges->second) {
        const auto onPath = std::find(path.begin(), path.end(), next);
        if (onPath != path.end()) {
          std::string circle;
          for (auto it = onPath; it != path.end(); ++it) circle += *it + " -> ";
          circles.push_back(circle + next);
        } else if (done.count(next) == 0) {
          self(self, next);
        }
      }
    }
    path.pop_back();
    done.insert(node);
  };
  for (const auto& [node, edges] : graph) {
    if (done.count(node) == 0) visit(visit, node);
  }
  return circles;
}

// One line for each include that points up the ladder or leaves it, and for each circle of
// files or of folders on one rung.
std::vector<std::string> LadderProblems(const std::vector<Include>& includes) {
  std::vector<std::string> problems;
  Graph units;
  Graph folders;
  for (const Include& include : includes) {
    const std::string fromFolder = Folder(include.from);
    const std::string toFolder = Folder(include.to);
    const auto fromRung = kRungs.find(fromFolder);
    const auto toRung = kRungs.find(toFolder);
    if (fromRung == kRungs.end() || toRung == kRungs.end()) {
      problems.push_back(include.from + " includes " + include.to + ": a folder on no rung of the ladder");
      continue;
    }
    if (toRung->second > fromRung->second) {
      problems.push_back(include.from + " includes " + include.to + ": up the ladder");
    }
    if (toRung->second == fromRung->second && toFolder != fromFolder) folders[fromFolder].insert(toFolder);
    if (Unit(include.from) != Unit(include.to)) units[Unit(include.from)].insert(Unit(include.to));
  }
  for (const std::string& circle : Circles(units)) problems.push_back("files include each other: " + circle);
  for (const std::string& circle : Circles(folders)) problems.push_back("folders include each other: " + circle);
  return problems;
}

}  // namespace

TEST(IncludeLadder, FindsEveryKindOfFault) {
  const struct {
    const char* what;
    std::vector<Include> includes;
    std::vector<std::string> problems;
  } cases[] = {
      {"downward, sideways within a folder, one way between folders of a rung, own header",
       {{"app/main.cpp", "flow/game_flow.h"}, {"flow/game_flow.cpp", "records/top_ten.h"},
        {"screens/main_menu.cpp", "records/top_ten.h"}, {"records/top_ten.cpp", "game/game.h"},
        {"game/board.cpp", "game/board.h"}, {"game/board.cpp", "game/character.h"}},
       {}},
      {"up the ladder",
       {{"game/main_loop.cpp", "screens/main_menu.h"}, {"platform/clock.cpp", "gfx/gfx.h"}},
       {"game/main_loop.cpp includes screens/main_menu.h: up the ladder",
        "platform/clock.cpp includes gfx/gfx.h: up the ladder"}},
      {"a header and a source including each other's unit",
       {{"game/board.cpp", "game/character.h"}, {"game/character.cpp", "game/board.h"}},
       {"files include each other: game/board -> game/character -> game/board"}},
      {"a longer circle of files",
       {{"gfx/a.h", "gfx/b.h"}, {"gfx/b.h", "gfx/c.h"}, {"gfx/c.cpp", "gfx/a.h"}},
       {"files include each other: gfx/a -> gfx/b -> gfx/c -> gfx/a"}},
      {"two folders of one rung leaning on each other",
       {{"screens/main_menu.cpp", "records/top_ten.h"}, {"records/top_ten.cpp", "screens/title.h"}},
       {"folders include each other: records -> screens -> records"}},
      {"a folder the ladder does not know",
       {{"web/main.cpp", "game/game.h"}, {"game/game.h", "SDL.h"}},
       {"game/game.h includes SDL.h: a folder on no rung of the ladder",
        "web/main.cpp includes game/game.h: a folder on no rung of the ladder"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> problems = LadderProblems(c.includes);
    std::sort(problems.begin(), problems.end());
    EXPECT_EQ(problems, c.problems) << c.what;
  }
}

TEST(IncludeLadder, ReadsQuotedIncludesOnly) {
  TempFolder folder;
  folder.Write("game/board.cpp",
               "// board\n#include \"game/board.h\"\n#include <vector>\n  #  include \"game/character.h\" // x\n");
  folder.Write("game/notes.txt", "#include \"flow/game_flow.h\"\n");
  const std::vector<Include> includes = ReadIncludes(folder.path());
  ASSERT_EQ(includes.size(), 2u);
  EXPECT_EQ(includes[0].to, "game/board.h");
  EXPECT_EQ(includes[1].to, "game/character.h");
}

TEST(IncludeLadder, SourceTreeKeepsToTheLadder) {
  const std::vector<Include> includes = ReadIncludes(fs::path(kSourceDir) / "src");
  // The flow's own include shows that the walk reached the tree.
  const bool seen = std::any_of(includes.begin(), includes.end(), [](const Include& i) {
    return i.from == "flow/game_flow.cpp" && i.to == "game/play.h";
  });
  EXPECT_TRUE(seen);
  EXPECT_EQ(LadderProblems(includes), std::vector<std::string>{});
}
