// Choosing a doll's title from the configuration's leading comment lines.
#pragma once

#include <cstdint>
#include <string>

namespace tolven {

// Offers one configuration line; may store a better title (raw bytes, at most 254) into
// `title`. Returns the new best score; 2147483647 for a `%` or `#` line, which ends offering.
int32_t title_offer(int32_t best, const char* line, std::string& title);

} // namespace tolven
