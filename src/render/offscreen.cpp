#include "render/offscreen.h"

#include <cstring>
#include <memory>
#include <new>

#include "model/core_text.h"
#include "model/doll.h"
#include "platform/host.h"
#include "render/palette.h"
#include "render/scene.h"

namespace tolven {

int32_t offscreen_stride(int32_t width, int32_t depth) {
    if (width < 1 || width > 65535) return -1;
    int32_t bytes = depth == 24 ? 3 * width : width;
    return (bytes + 3) / 4 * 4;
}

void offscreen_free(Offscreen& o) {
    o.bits.reset();
    o.hold.release();
    o.size = 0;
    o.first_row = nullptr;
}

namespace {

bool fail(Scene& s) {
    s.host->tell_user(core_text(CoreText::kOffscreenFailed, s.doll.english), kBoxError);
    return false;
}

} // namespace

bool offscreen_create(Scene& s) {
    palette_build(s);
    Offscreen& o = s.offscreen;
    offscreen_free(o);

    Doll& d = s.doll;
    o.depth = d.rgb_view ? 24 : 8;
    o.width = d.map_width;
    o.height = d.map_height;
    int32_t stride = offscreen_stride(o.width, o.depth);
    if (stride < 0 || o.height < 1 || o.height > 65535) return fail(s);
    o.stride = stride;
    d.map_stride = stride;

    // The spare row goes at the end of memory.
    size_t rows = static_cast<size_t>(o.height) + (o.depth == 24 ? 1 : 0);
    size_t size = rows * static_cast<size_t>(stride);
    if (size > kOffscreenMaxBytes) return fail(s);
    // A playfield's image may be large (up to kOffscreenMaxBytes) and counts against the
    // process's memory budget with the cels: running short of either is a message, not the
    // end of the program.
    if (!o.hold.grow(int64_t(size))) return fail(s);
    try {
        o.bits = std::make_unique<uint8_t[]>(size); // zeroed
    } catch (const std::bad_alloc&) {
        o.hold.release();
        return fail(s);
    }
    uint8_t* mem = o.bits.get();
    o.size = size;
    o.first_row = mem;
    o.pitch = stride;
    s.display_colors.true_color = d.rgb_view;
    s.host->surface_created();
    return true;
}

bool offscreen_matches_doll(const Scene& s) {
    const Offscreen& o = s.offscreen;
    const Doll& d = s.doll;
    return o.first_row && o.width == d.map_width && o.height == d.map_height &&
           o.depth == (d.rgb_view ? 24 : 8);
}

} // namespace tolven
