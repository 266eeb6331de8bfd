// The doll after loading as one JSON object (tolven-cli dump --json, play --dump).
#pragma once

#include <string>

#include "cli/json.h"
#include "cli/open_doll.h"

namespace tolven::cli {

// The whole doll with the load's messages. Cannot fail.
std::string dump_doll_json(const Doll& d, const OpenResult& r);

// Writes the doll's members (without the enclosing braces) into an open object.
void dump_doll_members(JsonWriter& j, const Doll& d, const OpenResult& r);

} // namespace tolven::cli
