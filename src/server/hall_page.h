// The hall-of-fame page: a deal's table as HTML, every name escaped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "server/hall_of_fame.h"

// Text made safe inside HTML text and quoted attributes: & < > " ' as character references.
std::string HtmlEscaped(std::string_view text);

// The page of a table: its title names the deal ("all" for all time).
std::string HallPage(const std::string& deal, const std::vector<PlacedEntry>& entries);
