// The hall-of-fame page (see hall_page.h).
#include "server/hall_page.h"

#include "platform/files/markup_text.h"

std::string HallPage(const std::string& deal, const std::vector<PlacedEntry>& entries) {
  const std::string title =
      deal == "all" ? "PATHLOOM hall of fame: all time"
                    : "PATHLOOM hall of fame: the deal of " + MarkupEscaped(deal);
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
      title +
      "</title>\n<style>body{font-family:monospace;background:#000;color:#fff;margin:2em}"
      "table{border-collapse:collapse}td,th{padding:0.2em 1em;text-align:left}"
      ".n{text-align:right}</style>\n</head>\n<body>\n<h1>" +
      title + "</h1>\n";
  if (entries.empty()) {
    page += "<p>No entries yet.</p>\n";
  } else {
    page += "<table>\n<tr><th class=\"n\">Place</th><th class=\"n\">Score</th><th>Name</th><th></th></tr>\n";
    for (const PlacedEntry& entry : entries) {
      page += "<tr><td class=\"n\">" + std::to_string(entry.Place) + "</td><td class=\"n\">" +
              std::to_string(entry.Score) + "</td><td>" + MarkupEscaped(entry.Name) +
              "</td><td><a href=\"/?watch=" + MarkupEscaped(entry.Session) + "\">Watch</a></td></tr>\n";
    }
    page += "</table>\n";
  }
  return page + "</body>\n</html>\n";
}

std::string HomePage() {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<title>PATHLOOM hall of fame</title>\n</head>\n<body>\n"
         "<p><a href=\"/hall-of-fame\">PATHLOOM hall of fame</a></p>\n</body>\n</html>\n";
}
