// Where objects stand in the playfield: the box of an object's visible pixels, the least move
// that brings it inside the playfield, and the end-of-load placement (the playfield grows only
// for an object whose visible pixels cannot fit at all).
//
// The same box rules every placement: the reader's positions, the drag limits and keeping
// objects inside the playfield, and the writer's guess of what a saved text reads back as.
#pragma once

#include <cstdint>

namespace tolven {

struct Doll;
struct DollObject;

// An object's visible pixels relative to its origin, the union of its cels' trimmed boxes:
// [left, right) x [top, bottom). Empty for an object without a visible pixel.
struct VisibleBox {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
};

// The object's visible box from its extents (min_x, min_y, w, h). Cannot fail.
VisibleBox object_visible_box(const DollObject& o);

// The coordinate nearest to v at which [v + lo, v + hi) lies inside [0, map); v itself when
// it does. When the span is wider than the map its right (bottom) edge wins. Saturated to 16 bits.
int16_t place_coordinate(int64_t v, int32_t lo, int32_t hi, int32_t map);

// The position (x, y) moved by the least that keeps the object's visible pixels inside a map
// of map_w x map_h; unchanged for an object without visible pixels. Cannot fail.
void place_object(const DollObject& o, int32_t map_w, int32_t map_h, int16_t& x, int16_t& y);

// The playfield size that holds every object's visible box: the size given, grown where an
// object's visible pixels are wider or taller. Cannot fail.
void playfield_needed(const Doll& d, int32_t& width, int32_t& height);

// End of a load: grows the playfield (warning 0x1009, once) when an object's visible pixels
// cannot fit in it, then places every object in every set. Cannot fail.
void place_objects(Doll& d);

// Notes every object's positions as the doll stands now (shown after its start-up scripts, or
// just saved). Cannot fail.
void doll_positions_shown(Doll& d);

} // namespace tolven
