// The rooms under src/ and tools/ form a one-way ladder: no include points up it, the rooms kept
// for the programs are entered from those programs only, and no files include each other,
// directly or round a longer circle.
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

// The rung of each room (a folder under src/, or under src/platform/; a folder of tools/lib/, or
// the tools' mains in tools/): a file includes files of its own rung or of a lower one. Rooms on
// one rung may include each other's files in one direction only. The tools stand above the game.
const std::map<std::string, int> kRungs = {
    {"platform/machine", 0}, {"platform/files", 1},   {"platform/backends", 2},
    {"platform/session", 2}, {"platform/shell", 2},   {"platform/sandbox", 2},
    {"gfx", 2},              {"game", 3},             {"scores", 4},
    {"screens", 5},          {"flow", 6},             {"server", 6},
    {"app", 7},
    {"tools/lib/image", 8},  {"tools/lib/font", 8},   {"tools/lib/chart", 8},
    {"tools/lib/pictures", 9}, {"tools/lib/check", 9}, {"tools/lib/tiles", 10},
    {"tools/lib/shell", 10}, {"tools", 11}};

// The rooms that serve the programs rather than the game: only the rooms named beside each
// (and code outside src/ and tools/: tests, fuzz harnesses, benchmarks) include them.
const std::map<std::string, std::set<std::string>> kEnteredOnlyFrom = {
    {"app", {}},
    {"platform/backends", {"app"}},
    {"platform/shell", {"app", "tools", "tools/lib/check", "tools/lib/shell"}},
    {"platform/session", {"app", "server", "platform/shell"}},
    {"platform/sandbox", {"app", "server"}}};

// The folders of tools/lib/, whose files the tools include by "ROOM/name.h".
const std::set<std::string> kToolRooms = {"image", "font", "chart", "pictures", "check", "tiles", "shell"};

// One `#include "..."`: the including file and the included one, both as paths under src/.
struct Include {
  std::string from;
  std::string to;
};

using Graph = std::map<std::string, std::set<std::string>>;

// The room of a path under src/: its first folder, or its first two under platform/; of one
// under tools/: tools/lib/ and its folder, or tools for a main.
std::string Room(const std::string& path) {
  if (path.starts_with("tools/lib/")) return path.substr(0, path.find('/', 10));
  if (path.starts_with("tools/")) return "tools";
  const std::size_t first = path.find('/');
  if (path.compare(0, first, "platform") != 0 || first == std::string::npos) return path.substr(0, first);
  return path.substr(0, path.find('/', first + 1));
}

// A header and its source count as one unit: board.cpp including character.h and character.cpp
// including board.h is a circle.
std::string Unit(const std::string& path) { return fs::path(path).replace_extension().generic_string(); }

// An included name as a path of the ladder: "tiles/tile_art.h" is a file of tools/lib/, any
// other name one under src/.
std::string IncludedPath(const std::string& name) {
  return kToolRooms.count(name.substr(0, name.find('/'))) != 0 ? "tools/lib/" + name : name;
}

// Every quoted include of the files below root, their paths named from root with prefix before
// them ("" for src/, "tools/" for tools/).
std::vector<Include> ReadIncludes(const fs::path& root, const std::string& prefix = "") {
  static const std::regex kQuotedInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");
  std::vector<Include> includes;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string extension = entry.path().extension().string();
    if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
    const std::string from = prefix + fs::relative(entry.path(), root).generic_string();
    std::ifstream in(entry.path());
    std::smatch match;
    for (std::string line; std::getline(in, line);) {
      if (std::regex_search(line, match, kQuotedInclude)) {
        includes.push_back({from, prefix.empty() ? match[1].str() : IncludedPath(match[1].str())});
      }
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

// One line for each include that points up the ladder, leaves it or enters a room kept for
// others, and for each circle of files or of rooms on one rung.
std::vector<std::string> LadderProblems(const std::vector<Include>& includes) {
  std::vector<std::string> problems;
  Graph units;
  Graph folders;
  for (const Include& include : includes) {
    const std::string fromFolder = Room(include.from);
    const std::string toFolder = Room(include.to);
    const auto fromRung = kRungs.find(fromFolder);
    const auto toRung = kRungs.find(toFolder);
    if (fromRung == kRungs.end() || toRung == kRungs.end()) {
      problems.push_back(include.from + " includes " + include.to + ": a folder on no rung of the ladder");
      continue;
    }
    if (toRung->second > fromRung->second) {
      problems.push_back(include.from + " includes " + include.to + ": up the ladder");
    }
    const auto kept = kEnteredOnlyFrom.find(toFolder);
    if (kept != kEnteredOnlyFrom.end() && toFolder != fromFolder && kept->second.count(fromFolder) == 0) {
      problems.push_back(include.from + " includes " + include.to + ": a room kept for the programs");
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
      {"downward, sideways within a folder, one way between rooms of a rung, own header",
       {{"app/main.cpp", "flow/game_flow.h"}, {"flow/game_flow.cpp", "scores/top_ten_store.h"},
        {"screens/main_menu.cpp", "scores/top_ten_file.h"}, {"scores/top_ten_file.cpp", "game/game.h"},
        {"game/board.cpp", "game/board.h"}, {"game/board.cpp", "game/character.h"},
        {"gfx/palette.cpp", "platform/machine/screen_services.h"},
        {"platform/files/safe_file.cpp", "platform/machine/fatal_error.h"},
        {"platform/session/session_recorder.h", "platform/session/paced_backend.h"},
        {"app/window_main.cpp", "platform/backends/sdl_backend.h"},
        {"server/replay.cpp", "platform/session/headless_script.h"}},
       {}},
      {"up the ladder",
       {{"game/main_loop.cpp", "screens/main_menu.h"}, {"platform/machine/clock.cpp", "gfx/gfx.h"},
        {"scores/top_ten_file.cpp", "screens/win_screen.h"},
        {"platform/machine/keyboard.cpp", "platform/files/text_file.h"}},
       {"game/main_loop.cpp includes screens/main_menu.h: up the ladder",
        "platform/machine/clock.cpp includes gfx/gfx.h: up the ladder",
        "platform/machine/keyboard.cpp includes platform/files/text_file.h: up the ladder",
        "scores/top_ten_file.cpp includes screens/win_screen.h: up the ladder"}},
      {"the programs' rooms entered by the game",
       {{"game/play.cpp", "platform/session/headless_script.h"},
        {"flow/game_flow.cpp", "platform/shell/data_folder.h"},
        {"server/store.cpp", "platform/backends/sdl_backend.h"}},
       {"flow/game_flow.cpp includes platform/shell/data_folder.h: a room kept for the programs",
        "game/play.cpp includes platform/session/headless_script.h: a room kept for the programs",
        "server/store.cpp includes platform/backends/sdl_backend.h: a room kept for the programs"}},
      {"a header and a source including each other's unit",
       {{"game/board.cpp", "game/character.h"}, {"game/character.cpp", "game/board.h"}},
       {"files include each other: game/board -> game/character -> game/board"}},
      {"a longer circle of files",
       {{"gfx/a.h", "gfx/b.h"}, {"gfx/b.h", "gfx/c.h"}, {"gfx/c.cpp", "gfx/a.h"}},
       {"files include each other: gfx/a -> gfx/b -> gfx/c -> gfx/a"}},
      {"two rooms of one rung leaning on each other",
       {{"flow/game_flow.cpp", "server/deal.h"}, {"server/deal.cpp", "flow/round.h"}},
       {"folders include each other: flow -> server -> flow"}},
      {"the tools: down their own ladder and into the game's rooms",
       {{"tools/make_tilesets.cpp", "tools/lib/tiles/tile_art.h"},
        {"tools/lib/tiles/tile_art.cpp", "tools/lib/pictures/picture_encoder.h"},
        {"tools/lib/pictures/picture_encoder.h", "tools/lib/image/indexed_image.h"},
        {"tools/lib/check/asset_check.cpp", "game/game.h"},
        {"tools/lib/shell/tool_main.cpp", "platform/shell/exit_status.h"}},
       {}},
      {"the tools: up their ladder, into the programs' rooms, the game into the tools",
       {{"tools/lib/image/raster.cpp", "tools/lib/pictures/block_letters.h"},
        {"tools/lib/font/font_source.cpp", "platform/backends/sdl_backend.h"},
        {"tools/lib/chart/figures_chart.cpp", "app/exit_status.h"},
        {"tools/lib/pictures/sprite_sheet.cpp", "tools/lib/tiles/tile_art.h"},
        {"tools/lib/check/asset_check.cpp", "platform/session/headless_script.h"},
        {"game/board.cpp", "tools/lib/tiles/tile_art.h"}},
       {"game/board.cpp includes tools/lib/tiles/tile_art.h: up the ladder",
        "tools/lib/chart/figures_chart.cpp includes app/exit_status.h: a room kept for the programs",
        "tools/lib/check/asset_check.cpp includes platform/session/headless_script.h: a room kept for the programs",
        "tools/lib/font/font_source.cpp includes platform/backends/sdl_backend.h: a room kept for the programs",
        "tools/lib/image/raster.cpp includes tools/lib/pictures/block_letters.h: up the ladder",
        "tools/lib/pictures/sprite_sheet.cpp includes tools/lib/tiles/tile_art.h: up the ladder"}},
      {"a folder the ladder does not know",
       {{"web/main.cpp", "game/game.h"}, {"game/game.h", "SDL.h"},
        {"gfx/bitmap.cpp", "platform/bitmap_file.h"}},
       {"game/game.h includes SDL.h: a folder on no rung of the ladder",
        "gfx/bitmap.cpp includes platform/bitmap_file.h: a folder on no rung of the ladder",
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
  std::vector<Include> includes = ReadIncludes(fs::path(kSourceDir) / "src");
  const std::vector<Include> tools = ReadIncludes(fs::path(kSourceDir) / "tools", "tools/");
  includes.insert(includes.end(), tools.begin(), tools.end());
  // The flow's and a tool's own includes show that the walk reached both trees.
  for (const Include& wanted : {Include{"flow/game_flow.cpp", "game/play.h"},
                                Include{"tools/lib/tiles/tile_art.cpp", "tools/lib/tiles/tile_art.h"}}) {
    const bool seen = std::any_of(includes.begin(), includes.end(), [&](const Include& i) {
      return i.from == wanted.from && i.to == wanted.to;
    });
    EXPECT_TRUE(seen) << wanted.from;
  }
  // Every folder of tools/lib/ is a room of the ladder.
  for (const auto& entry : fs::directory_iterator(fs::path(kSourceDir) / "tools/lib")) {
    EXPECT_TRUE(entry.is_directory() && kToolRooms.count(entry.path().filename().string()) != 0)
        << entry.path();
  }
  EXPECT_EQ(LadderProblems(includes), std::vector<std::string>{});
}
