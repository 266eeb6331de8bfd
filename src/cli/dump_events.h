// The doll's parsed scripts in the JSON dump (tolven-cli dump --json, play --dump).
#pragma once

#include "cli/json.h"
#include "model/doll.h"

namespace tolven::cli {

// Writes the members "events" and "extended_events" into an open object: per handler its
// keyword, code, target (object number, cel name, number or null), for extended events the
// second target, and its actions with keyword, code, arg, second, value1 and value2.
void dump_events_members(JsonWriter& j, const Doll& d);

} // namespace tolven::cli
