// Whole plays scripted for pathloom-headless: a script builder, the way into a play, and a won
// play built from the dealt board (a route made by turning tiles only).
#pragma once

#include <optional>
#include <string>
#include <vector>

// A script being built. Keys are spaced so the fifteen-key buffer never overflows.
struct Script {
  std::string text;
  Script& Key(const std::string& name, int times = 1) {
    for (int i = 0; i < times; ++i) text += "key " + name + "\nwait 0.05\n";
    return *this;
  }
  Script& Type(const std::string& what) {
    text += "type " + what + "\nwait 0.1\n";
    return *this;
  }
  Script& Wait(double seconds) {
    text += "wait " + std::to_string(seconds) + "\n";
    return *this;
  }
  Script& State(const std::string& file) {
    text += "state " + file + "\n";
    return *this;
  }
  Script& Shot(const std::string& file) {
    text += "shot " + file + "\n";
    return *this;
  }
};

// From start-up through the set-up with character 1 and the countdown given; the scenario is 1,
// or the one the keys in the list move the cursor to.
Script StartAPlay(int countdown = 10, const std::vector<std::string>& listKeys = {});

// StartAPlay from the set-up on, as after a play the round returns to it.
Script SetUpAPlay(int countdown = 10, const std::vector<std::string>& listKeys = {});

// Extends a script that has just started a play (countdown 30) with the keys that turn the
// tiles of a route, X, a wait for the walk and ENTER on the win screen, up to the open name
// field. Returns the expected score, or nothing when this board has no route.
std::optional<int> ReachTheNameField(Script& s, double clock, const std::string& boardFile,
                                     const std::string& shots);

// ReachTheNameField, then a name typed with an ESC in the middle, ENTER and the sparkles.
std::optional<int> WinThePlay(Script& s, double clock, const std::string& boardFile,
                              const std::string& first, const std::string& rest,
                              const std::string& shots);
