// The top ten the game starts from, and the file store the programs keep it in, for the tests
// of the saved table.
#pragma once

#include <ostream>
#include <string>

#include "game/top_ten_entry.h"
#include "scores/top_ten_keyed_store.h"

// A table like the one the game starts from: "Name A" 90 down to "Name J" 0.
TopTen Placeholders();

// The placeholder table as its file holds it.
std::string PlaceholderText();

// The store the programs keep the table of --scores FILE in, its messages going to messages.
TopTenKeyedStore FileStore(const std::string& path, std::ostream& messages,
                           TopTenKeyedStore::Use use = TopTenKeyedStore::Use::ReadAndSave);
