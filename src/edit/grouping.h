// Grouping and ungrouping: cels that each form an object of their own become one object, and
// cels of an object become objects of their own, without moving on screen.
#pragma once

#include <cstdint>

#include "model/doll.h"
#include "platform/host.h"

namespace tolven {

struct Stage;
struct EditState;

// Groups the cels that are alone in their object and lie wholly inside the playfield
// rectangle `s` in the current set into the object of the front-most of them. Without
// `fixed_size` the cels' offsets change so that every cel stays where it is on screen (the
// changed offsets are marked for rewriting) and the object takes the place of the group's
// top-left corner in every set; with it the cels keep their offsets and move with the object,
// which is kept inside the playfield.
// The other objects leave the object list, their numbers free. Every grouped cel's line is
// marked for regeneration and the doll as modified.
// Returns the number of cels grouped (0: nothing changed). Cannot fail.
int32_t group_cels(Stage& st, const Rect& s, bool fixed_size);

// Gives every cel inside `s` in the current set that is not its object's first cel an
// object of its own: a copy of its object (positions, fix, marks) under the smallest free
// number, inserted in number order. The cels of the old object that were not taken stay in
// its chain. The taken cels' lines are marked for regeneration and the doll as modified;
// nothing moves on screen.
// Returns the number of cels taken. Cannot fail.
int32_t ungroup_cels(Stage& st, const Rect& s);

// Grows the playfield, as a load would, when an object's visible pixels cannot fit in it: the
// offscreen image is made anew and the bodies are found again; the caller redraws. True when
// it grew. Cannot fail.
bool fit_playfield(Stage& st);

// The menu commands: nothing (0) unless edit mode and selection mode are on and the selection
// is not empty; selection mode ends.
int32_t group_command(Stage& st, EditState& e, bool fixed_size);
int32_t ungroup_command(Stage& st, EditState& e);

// The smallest object number not in use: 0 when the list is empty or does not begin with 0,
// else one more than the end of the unbroken run 0, 1, 2, ... at its start.
int32_t smallest_free_number(const Doll& d);

} // namespace tolven
