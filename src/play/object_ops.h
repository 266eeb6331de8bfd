// Object and cel changes that pointer interaction and edit mode share: keeping objects in
// the playfield, moving a cel inside its object, shifting an object in every set and
// restacking the held cel.
#pragma once

#include <cstdint>

#include "model/doll.h"
#include "platform/host.h"

namespace tolven {

struct Stage;

// Unless AllowOutOfBorder is on, pulls the object's position in each of the ten sets into the
// playfield by its w and h extent; returns how many positions changed. Cannot fail.
int32_t keep_in_playfield(Stage& st, DollObject* obj);

// The object's extents (w, h, w0, h0 and the four minimums) computed from its cels.
void object_extents_compute(DollObject& o);

// Moves a cel's offset inside its object to (x0, y0): its trimmed box follows, the object's
// extents are computed again, the offset is marked for rewriting and the doll as modified,
// the object kept in the playfield. The changed area joins `pending`, or is composited at
// once without one. Nothing for a cel without object.
void set_cel_offset(Stage& st, Cel* cel, int32_t x0, int32_t y0, Rect* pending);

// Adds (dx, dy) to the object's position in all ten sets, then keep_in_playfield; the caller
// redraws. Cannot fail.
void shift_object(Stage& st, DollObject* obj, int32_t dx, int32_t dy);

// Edit mode, right button released while the left holds a cel: the held cel moves in the
// drawing order in front of the cel at playfield point (x, y), or, when that is the held cel
// itself, behind the next cel found there (to the very back without one). Nothing without a
// held cel or a cel at the point.
void restack_held_cel(Stage& st, int32_t x, int32_t y);

} // namespace tolven
