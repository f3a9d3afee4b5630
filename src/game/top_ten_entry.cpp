// Where a score enters the top ten, and how it goes in (see top_ten_entry.h).
#include "game/top_ten_entry.h"

// Relies on the scores standing in descending order from row 1; 0 is free to mean no place because
// rows count from 1.
int TopTenEntryPosition(const TopTen& table, float score) {
  for (int i = 1; i <= 10; ++i) {
    if (table.TopScores[static_cast<std::size_t>(i)] < score) return i;
  }
  return 0;
}

void InsertScore(TopTen& table, int pos, float score) {
  // Works from the bottom up so no row is overwritten before it is copied; at pos 10 nothing
  // moves.
  for (int j = 10; j >= pos + 1; --j) {
    table.TopScores[static_cast<std::size_t>(j)] = table.TopScores[static_cast<std::size_t>(j - 1)];
    table.TopNames[static_cast<std::size_t>(j)] = table.TopNames[static_cast<std::size_t>(j - 1)];
  }
  table.TopScores[static_cast<std::size_t>(pos)] = score;
}

bool InsertEntry(TopTen& table, float score, const std::string& name) {
  const int pos = TopTenEntryPosition(table, score);
  if (pos == 0) return false;
  InsertScore(table, pos, score);
  // Until this line the row still holds the displaced entry's name.
  table.TopNames[static_cast<std::size_t>(pos)] = name;
  return true;
}
