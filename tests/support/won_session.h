// Sessions for the hall of fame's tests: a recording that wins a play, built from the dealt
// board with the headless runner, with the name typed as asked.
#pragma once

#include <optional>
#include <string>

// A won session: its start clock (the deal's clock it must be sent under), the score the win
// takes and the session's text as the recorder writes it.
struct WonSession {
  double Clock = 0;
  int Score = 0;
  std::string Text;
};

// The lines a recording starts with: "clock S" and the version line.
std::string SessionHeader(double clock);

// A session that plays the first board from clock 43200 on (in steps of 13 s) that has a route
// made by turning tiles, wins it and enters `name` (two to twelve characters); then waits a
// second. Fails the test when no board has a route. Each `variant` (0 to 400) is another play
// of that board with the same moves and score: the variant's DOWN and UP in the main menu,
// `variant` milliseconds apart, come before it (none in variant 0).
WonSession MakeWonSession(const std::string& name, int variant = 0);

// A session on the same clock that loses its play and then types `name` on the lose screen.
std::string LostSessionTypingAName(double clock, const std::string& name);

// A session of two won plays on one clock, as sent after the first win (ending a second after
// its name) and again after the second (the same session played on).
struct TwoWins {
  double Clock = 0;
  int FirstScore = 0;
  int SecondScore = 0;
  std::string First;
  std::string Both;
};

// The first clock from 43200 on (in steps of 13 s) whose first two boards have a route made by
// turning tiles, both won, under the names first and second (two to twelve characters each).
// Fails the test when there is none.
TwoWins MakeTwoWinSession(const std::string& first, const std::string& second);

// A legal session that wins nothing but costs its replay: from the title, the About screen
// opened and closed `visits` times, half a second apart. `variant` lengthens its last wait by
// that many microseconds, so that sessions of different variants differ (and are replayed each).
std::string CostlySession(double clock, int visits, int variant = 0);
