// Two programs keeping one top-ten file: each save reads the table again under the folder's lock
// and puts its entry into what it finds, so neither program's entries are lost.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "fatal_message.h"
#include "game/top_ten_entry.h"
#include "placeholder_table.h"
#include "scores/top_ten_file.h"
#include "temp_folder.h"

namespace {

// Another program keeping the same table: a child process with a store of its own, told by a
// pipe when to load and which entries to add and save, answering when each is done.
class SharingProgram {
 public:
  explicit SharingProgram(const std::string& path) {
    int orders[2] = {};
    int answers[2] = {};
    if (pipe(orders) != 0 || pipe(answers) != 0) ADD_FAILURE() << "no pipes";
    pid_ = fork();
    if (pid_ == 0) {
      close(orders[1]);
      close(answers[0]);
      Serve(path, orders[0], answers[1]);
      _exit(0);
    }
    close(orders[0]);
    close(answers[1]);
    orders_ = orders[1];
    answers_ = answers[0];
  }
  ~SharingProgram() {
    close(orders_);
    int status = 0;
    waitpid(pid_, &status, 0);
    close(answers_);
  }
  SharingProgram(const SharingProgram&) = delete;
  SharingProgram& operator=(const SharingProgram&) = delete;

  // Adds an entry as the win screen does and saves the table; returns once it is saved.
  void Win(int score, const std::string& name) { Order(std::to_string(score) + " " + name); }
  // Sends the order and leaves the child at it.
  void StartWin(int score, const std::string& name) { Send(std::to_string(score) + " " + name); }
  // Waits for the answer to an order started.
  void Finish() {
    char byte = 0;
    if (read(answers_, &byte, 1) != 1) ADD_FAILURE() << "the program ended early";
  }

 private:
  // The child: loads at once, then each order line "SCORE NAME" is an entry added and saved.
  static void Serve(const std::string& path, int orders, int answers) {
    std::ostringstream messages;
    auto store = FileStore(path, messages);
    TopTen table = store.Load().value_or(Placeholders());
    if (write(answers, "l", 1) != 1) _exit(3);
    std::string line;
    for (char byte = 0; read(orders, &byte, 1) == 1;) {
      if (byte != '\n') {
        line += byte;
        continue;
      }
      const std::size_t blank = line.find(' ');
      InsertEntry(table, std::stof(line.substr(0, blank)), line.substr(blank + 1));
      table = store.Save(table).Kept;
      line.clear();
      if (write(answers, "s", 1) != 1) _exit(3);
    }
  }
  void Send(const std::string& order) {
    const std::string line = order + "\n";
    if (write(orders_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
      ADD_FAILURE() << "cannot send " << order;
    }
  }
  void Order(const std::string& order) {
    Send(order);
    Finish();
  }

  pid_t pid_ = -1;
  int orders_ = -1;
  int answers_ = -1;
};

// The entries of the table kept in the file, "SCORE NAME" from place 1 down.
std::vector<std::string> KeptEntries(const std::string& path) {
  const TopTen kept = ParseTopTenText(FileBytes(path));
  std::vector<std::string> entries;
  for (std::size_t i = 1; i <= 10; ++i) {
    entries.push_back(std::to_string(static_cast<int>(kept.TopScores[i])) + " " + kept.TopNames[i]);
  }
  return entries;
}

}  // namespace

// Two programs started on one table, each saving after a win: the later save reads the table
// again and puts its entry into what it finds, so neither entry is lost, with or without a
// table at their start, one win or several each, one after the other or at the same moment.
TEST(FileStorage, TwoProgramsSharingOneTableKeepBothTheirEntries) {
  for (const bool fileAtStart : {false, true}) {
    SCOPED_TRACE(fileAtStart ? "a table at start" : "no table at start");
    TempFolder folder;
    if (fileAtStart) folder.Write("scores.txt", PlaceholderText());
    {
      SharingProgram first("scores.txt");
      SharingProgram second("scores.txt");
      first.Finish();  // both have loaded the table before either saves
      second.Finish();
      second.Win(120, "Bea");
      first.Win(90, "Ada");  // below the 90 found there, as a score equal to an entry goes
      second.Win(50, "Bo");
      first.Win(130, "Al");
    }
    EXPECT_EQ(KeptEntries("scores.txt"),
              (std::vector<std::string>{"130 Al", "120 Bea", "90 Name A", "90 Ada", "80 Name B",
                                        "70 Name C", "60 Name D", "50 Name E", "50 Bo",
                                        "40 Name F"}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1);
  }
  // Saves at the same moment take turns under the lock: every one of the ten entries stays.
  TempFolder folder;
  {
    SharingProgram first("scores.txt");
    SharingProgram second("scores.txt");
    first.Finish();
    second.Finish();
    for (int i = 0; i < 5; ++i) {
      first.StartWin(200 + 20 * i, "First" + std::to_string(i));
      second.StartWin(210 + 20 * i, "Second" + std::to_string(i));
      first.Finish();
      second.Finish();
    }
  }
  const std::vector<std::string> entries = KeptEntries("scores.txt");
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(std::count(entries.begin(), entries.end(),
                         std::to_string(200 + 20 * i) + " First" + std::to_string(i)), 1) << i;
    EXPECT_EQ(std::count(entries.begin(), entries.end(),
                         std::to_string(210 + 20 * i) + " Second" + std::to_string(i)), 1) << i;
  }
}
