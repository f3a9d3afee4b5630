// Whole plays scripted for pathloom-headless (see scripted_play.h).
#include "scripted_play.h"

#include <cstdlib>
#include <sstream>

#include "headless_run.h"

// Builds key scripts for the headless runner and solves the dealt board, so that a script can win.
// StartAPlay gets past the opening and appends SetUpAPlay. ReachTheNameField then runs a copy of
// the script to dump the board, asks FindRoute for a path and turns it into cursor keys and ENTER
// presses counted by TurnsBetween; WinThePlay adds the name. The finished script has to run under
// the clock used for the probe, or the route may not fit the board.
Script StartAPlay(int countdown, const std::vector<std::string>& listKeys) {
  Script s;
  s.Wait(1).Key("ENTER").Wait(0.3);
  s.text += SetUpAPlay(countdown, listKeys).text;
  return s;
}

Script SetUpAPlay(int countdown, const std::vector<std::string>& listKeys) {
  Script s;
  for (const std::string& key : listKeys) s.Key(key);
  s.Key("ENTER").Wait(0.3).Key("ENTER").Wait(0.3);
  // The keys count from a countdown of 10: 30 takes twenty RIGHT, 7 takes three LEFT, and 10 takes
  // none.
  if (countdown > 10) s.Key("RIGHT", countdown - 10);
  if (countdown < 10) s.Key("LEFT", 10 - countdown);
  s.Key("ENTER").Wait(0.3).Key("ENTER").Wait(0.5);
  return s;
}

// Indexed by column, then row, both from 1. A missing "Board" line makes at() throw
// std::out_of_range.
Board BoardOf(const std::map<std::string, std::string>& state) {
  Board board{};
  for (int y = 1; y <= 6; ++y) {
    std::istringstream row(state.at("Board " + std::to_string(y)));
    for (int x = 1; x <= 6; ++x) row >> board[x][y];
  }
  return board;
}

// A breadth-first search over cells and the side each is entered by. The vector nodes is both the
// queue and the record of parents from which the route is read back. It starts by entering (2, 1)
// from the left, that is, from the start tile at (1, 1).
std::optional<std::vector<RouteCell>> FindRoute(const Board& board) {
  struct Node {
    int x, y;
    char side;       // the side it is entered by
    int parent;      // index of the node it came from
    int parentCode;  // the code the parent's cell shows to lead here
  };
  auto opposite = [](char side) {
    return side == 'l' ? 'r' : side == 'r' ? 'l' : side == 'u' ? 'd' : 'u';
  };
  // The order of the two sides does not matter: 5 joins left and down, 7 left and up, 4 right and
  // down, 6 right and up.
  auto bendCode = [](char in, char out) {
    const std::string pair{in, out};
    if (pair == "ld" || pair == "dl") return 5;
    if (pair == "lu" || pair == "ul") return 7;
    if (pair == "rd" || pair == "dr") return 4;
    return 6;
  };
  std::vector<Node> nodes = {{2, 1, 'l', -1, 0}};
  // Marked for each side of entry, because the same tile leads elsewhere when entered from another
  // side. This also ends the search, after at most four visits to a cell.
  bool seen[7][7][4] = {};
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    // A copy, not a reference: the push_back below may move the vector's elements.
    const Node node = nodes[i];
    // The range check has to come before seen and board are indexed. The start tile's cell cannot
    // be part of a route.
    if (node.x < 1 || node.x > 6 || node.y < 1 || node.y > 6 || (node.x == 1 && node.y == 1)) continue;
    const auto sideIndex = std::string("lrud").find(node.side);
    if (seen[node.x][node.y][sideIndex]) continue;
    seen[node.x][node.y][sideIndex] = true;
    const int code = board[node.x][node.y];
    if (code == 9 || code == 10) {
      std::vector<RouteCell> route;
      // Walks back from the exit to the first node, whose parent is -1. Each step stores the
      // parent's cell with the code it must show, so the exit itself is not in the route.
      for (int j = static_cast<int>(i); nodes[j].parent >= 0; j = nodes[j].parent) {
        const Node& from = nodes[nodes[j].parent];
        route.insert(route.begin(), {from.x, from.y, nodes[j].parentCode});
      }
      // The marks above let a path cross its own cell from another side. Such a path gives no
      // route, since each cell is to be turned to one code.
      for (std::size_t a = 0; a < route.size(); ++a) {
        for (std::size_t b = a + 1; b < route.size(); ++b) {
          if (route[a].x == route[b].x && route[a].y == route[b].y) return std::nullopt;
        }
      }
      return route;
    }
    const bool across = node.side == 'l' || node.side == 'r';
    std::vector<std::pair<char, int>> exits;  // the side it leaves by, the code it shows
    // A straight tile can be turned to suit the direction of travel, and 3 is passed straight on
    // as it is. A bend can be turned to leave by either side at right angles to the entry. Other
    // codes add no exits and end the path.
    if (code == 1 || code == 2) exits.push_back({opposite(node.side), across ? 1 : 2});
    if (code == 3) exits.push_back({opposite(node.side), 3});
    if (code >= 4 && code <= 7) {
      for (char out : std::string(across ? "ud" : "lr")) exits.push_back({out, bendCode(node.side, out)});
    }
    for (const auto& [out, shown] : exits) {
      // Rows grow downwards. Leaving (2, 1) by 'r' gives (3, 1), entered by 'l'.
      const int nx = node.x + (out == 'r') - (out == 'l');
      const int ny = node.y + (out == 'd') - (out == 'u');
      nodes.push_back({nx, ny, opposite(out), static_cast<int>(i), shown});
    }
  }
  return std::nullopt;
}

// Expects both codes to be of one kind, straight or bend. Bends turn in the cycle 4, 5, 7, 6: from
// 7 (place 2) to 5 (place 1) is (1 + 4 - 2) % 4 = 3 turns.
int TurnsBetween(int from, int to) {
  if (from == to || from == 3) return 0;
  if (from <= 2) return 1;
  const std::string bends = "4576";  // each turn moves one place on
  const auto a = bends.find(static_cast<char>('0' + from));
  const auto b = bends.find(static_cast<char>('0' + to));
  return static_cast<int>((b + 4 - a) % 4);
}

std::optional<int> ReachTheNameField(Script& s, double clock, const std::string& boardFile,
                                     const std::string& shots) {
  // The state command goes into a copy, and s is extended only once a route is found, so a caller
  // that gets nothing back still has its script unchanged.
  const HeadlessRun probe = RunHeadless(Script(s).State(boardFile).text, clock);
  if (probe.status != 0) return std::nullopt;
  const Board board = BoardOf(ReadState(boardFile));
  const auto route = FindRoute(board);
  if (!route) return std::nullopt;
  // The moves are counted from (3, 3), so the first cell (2, 1) takes one LEFT and two UP. A
  // distance of 0 writes no key, whichever direction is named.
  int cx = 3;
  int cy = 3;
  for (const RouteCell& cell : *route) {
    s.Key(cell.x > cx ? "RIGHT" : "LEFT", std::abs(cell.x - cx));
    s.Key(cell.y > cy ? "DOWN" : "UP", std::abs(cell.y - cy));
    cx = cell.x;
    cy = cell.y;
    s.Key("ENTER", TurnsBetween(board[cell.x][cell.y], cell.code));
  }
  const int tiles = static_cast<int>(route->size()) + 1;  // the start tile counts, the exit not
  // The wait grows with the route: 10 tiles give 18.1 seconds, and a score of 100.
  s.Key("x").Wait(1.66 * tiles + 1.5).Shot(shots + "_jump.png").Key("ENTER").Wait(2.5);
  return 10 * tiles;
}

std::optional<int> WinThePlay(Script& s, double clock, const std::string& boardFile,
                              const std::string& first, const std::string& rest,
                              const std::string& shots) {
  const auto score = ReachTheNameField(s, clock, boardFile, shots);
  if (!score) return std::nullopt;
  // The name comes in two parts so that the ESC falls between them, while the field is open.
  s.Type(first).Key("ESC").Wait(0.3).Type(rest).Shot(shots + "_name.png").Key("ENTER").Wait(0.7)
      .Shot(shots + "_sparkles.png").Wait(2.3);
  return score;
}
