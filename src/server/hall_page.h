// The hall-of-fame page: a deal's table as HTML, every name escaped.
#pragma once

#include <string>
#include <vector>

#include "server/hall_of_fame.h"


// The page of a table: its title names the deal ("all" for all time).
std::string HallPage(const std::string& deal, const std::vector<PlacedEntry>& entries);

// The page at / of a server without the browser version: a link to the hall-of-fame page.
std::string HomePage();
