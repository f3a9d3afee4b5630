// The hall of fame's schema files (src/server/schema/DIALECT/NNN_*.sql), built into the server,
// applied in order by number, each once, as the table schema_version records.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// One schema file: its number and its statements.
struct SchemaStep {
  int Version = 0;
  std::string Name;
  std::string Sql;
};

// The steps of a dialect ("sqlite" or "postgresql") in order.
std::vector<SchemaStep> SchemaSteps(std::string_view dialect);
