// pathloom --record: the window's session written as a pathloom-headless script that replays it
// exactly.
#pragma once

#include <cstdint>
#include <iostream>
#include <string>

#include "platform/session/paced_backend.h"
#include "platform/session/recording_file.h"

// The comment line a recording names the game version by, right after its clock line, as
// `pathloom --version` prints it: "# pathloom 1.0".
std::string RecordingVersionLine();

// Plays the window with the headless runner's virtual clock (see PacedBackend) and writes the
// session as it goes: a comment, "clock S" with the time of day at start, the version line, and
// each key typed in the window as a key line at the virtual time the game gets it, with wait
// lines between. Every line goes to the file when written, so a session that ends in a crash
// replays up to the moment of its last key.
// When the window is closed the file ends at that moment; when the game leaves graphics (EXIT
// GAME) it ends a second later, after the game's own end. When the file cannot be written (a
// full disk), messages are told why, the file keeps its whole lines and the game goes on
// unrecorded.
class SessionRecorder : public PacedBackend {
 public:
  // Starts at the window's time of day, in whole microseconds, writing to file.
  SessionRecorder(Backend& window, RecordingFile file, std::ostream& messages = std::cerr);
  // The same with the file made at path (see RecordingFile).
  SessionRecorder(Backend& window, const std::string& path);
  // Starts at startClock (seconds after midnight, as pathloom-headless --clock takes it), to the
  // nearest microsecond: a deal's clock, whatever the window's time of day.
  SessionRecorder(Backend& window, RecordingFile file, double startClock,
                  std::ostream& messages = std::cerr);

  void LeaveGraphics() override;

  // Adds a shot or state line at the present moment of the game, to the file and to the
  // timeline (so its hook runs here too): a snapshot the replay takes at the same point.
  void AddSnapshot(ScriptEvent::EventKind kind, const std::string& file);

  // Brings the file's time up to the first moment after the last one the game has seen, so
  // that the file as it stands replays everything the game has done so far; later keys follow
  // on. The browser version does this when a won game takes a name, to offer the session.
  void Checkpoint();

 protected:
  void WindowKey(const std::string& key, double windowTime) override;
  void WindowClosed() override;

 private:
  SessionRecorder(Backend& window, RecordingFile file, std::ostream& messages,
                  std::int64_t startMicros);
  // Writes the wait that brings the file's time to micros, then the line.
  void WriteAt(std::int64_t micros, const std::string& line);
  // Writes whole lines; the first failure is told on messages, and later lines are dropped.
  void Write(const std::string& lines);

  RecordingFile file_;
  std::ostream& messages_;
  std::int64_t writtenMicros_ = 0;  // the time the file's waits add up to
  std::int64_t startMicros_;        // the time of day at start
  bool ended_ = false;
};
