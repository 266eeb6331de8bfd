#include "play/hit_test.h"

#include "play/stage.h"

namespace tolven {

bool cel_hit(int32_t set, const Cel& c, int32_t x, int32_t y) {
    if (!c.obj || set < 0 || set >= kSets) return false;
    int64_t left = int64_t(c.obj->x[set]) + c.x;
    int64_t top = int64_t(c.obj->y[set]) + c.y;
    if (x < left || y < top || x >= left + c.w || y >= top + c.h) return false;
    const int32_t bytes = c.bpp == 32 ? 4 : 1;
    if (!c.data || c.pixels.empty()) return false;
    const uint8_t* base = c.pixels.data();
    if (c.data < base || c.data >= base + c.pixels.size()) return false;
    int64_t offset = (c.data - base) + (y - top) * int64_t(c.stride) + (x - left) * bytes;
    if (c.stride < 0 || offset < 0 || offset + bytes > int64_t(c.pixels.size())) return false;
    const uint8_t* p = base + offset;
    return bytes == 4 ? p[3] != 0 : p[0] != 0;
}

Cel* hit_test(const Stage& st, int32_t x, int32_t y) {
    if (st.current_set < 0 || st.current_set >= kSets) return nullptr;
    for (Cel* c : st.doll.cels) {
        if (!c->sets[st.current_set] || (c->flags & (kCelUnmapped | kCelGhost))) continue;
        if (cel_hit(st.current_set, *c, x, y)) return c;
    }
    return nullptr;
}

} // namespace tolven
