// Finding the cel under a playfield point.
#pragma once

#include <cstdint>

#include "model/doll.h"

namespace tolven {

struct Stage;

// The front-most cel of the current set that is mapped and has an opaque pixel at playfield
// point (x, y): a colour index other than 0, or for a 32-bit cel an alpha byte other than 0.
// The cel's opacity plays no part. None when no cel is hit. Cannot fail.
Cel* hit_test(const Stage& st, int32_t x, int32_t y);

// Whether cel c has an opaque pixel at playfield point (x, y) in the current set; false for
// a cel without object or whose records disagree with its pixels. Cannot fail.
bool cel_hit(int32_t set, const Cel& c, int32_t x, int32_t y);

} // namespace tolven
