// The top ten the game starts from, and the file store the programs keep it in, for the tests
// of the saved table.
#include "placeholder_table.h"

#include <cstddef>

#include "scores/file_storage.h"
#include "scores/top_ten_file.h"

TopTen Placeholders() {
  TopTen table;
  for (int i = 1; i <= 10; ++i) {
    table.TopNames[static_cast<std::size_t>(i)] = "Name " + std::string(1, static_cast<char>('@' + i));
    table.TopScores[static_cast<std::size_t>(i)] = static_cast<float>(100 - 10 * i);
  }
  return table;
}

std::string PlaceholderText() { return TopTenText(Placeholders()); }

TopTenKeyedStore FileStore(const std::string& path, std::ostream& messages, TopTenKeyedStore::Use use) {
  static FileStorage files;
  return TopTenKeyedStore(files, path, kFileWords, messages, use);
}
