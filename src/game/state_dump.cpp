// The shared game state as "Name value" lines, for pathloom-headless and the tests.
#include "game/state_dump.h"

#include <charconv>
#include <cstddef>
#include <utility>

namespace {

// The shortest decimal that reads back as the same float, never with an exponent, so whole
// values show no decimal point: 10, 0.25, -1.
std::string Number(float value) {
  if (value == 0.0f) return "0";  // also for -0
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  return std::string(text, result.ptr);
}

}  // namespace

std::string DumpState(const Game& game) {
  const PlayState& play = game.play;
  const std::pair<const char*, float> fields[] = {
      {"Outcome", play.Outcome},
      {"Score", play.Score},
      {"Countdown", play.Countdown},
      {"CursorX", play.CursorX},
      {"CursorY", play.CursorY},
      {"EmptyX", play.EmptyX},
      {"EmptyY", play.EmptyY},
      {"ExitX", play.ExitX},
      {"ExitY", play.ExitY},
      {"CharCellX", play.CharCellX},
      {"CharCellY", play.CharCellY},
      {"CharStep", play.CharStep},
      {"ChosenScenario", game.ChosenScenario},
      {"ChosenCharacter", game.ChosenCharacter},
      {"CountdownSetting", game.CountdownSetting},
      {"MenuChoice", game.MenuChoice},
  };
  std::string out;
  for (const auto& [name, value] : fields) {
    out += name;
    out += ' ';
    out += Number(value);
    out += '\n';
  }
  for (int y = 1; y <= 6; ++y) {
    out += "Board " + std::to_string(y);
    for (int x = 1; x <= 6; ++x) out += ' ' + std::to_string(game.board(x, y));
    out += '\n';
  }
  // The name is the rest of the line after the score, blanks and all.
  for (std::size_t i = 1; i <= 10; ++i) {
    out += "Top " + std::to_string(i) + ' ' + Number(game.topTen.TopScores[i]) + ' ' +
           game.topTen.TopNames[i] + '\n';
  }
  return out;
}
