#include "render/offscreen.h"

#include <cstring>
#include <new>

#include "model/doll.h"
#include "platform/host.h"
#include "render/palette.h"

namespace tolven {

Offscreen offscreen;
bool no_dib_section = false;

int32_t offscreen_stride(int32_t width, int32_t depth) {
    if (width < 1 || width > 65535) return -1;
    int32_t bytes = depth == 24 ? 3 * width : width;
    return (bytes + 3) / 4 * 4;
}

void offscreen_free() {
    offscreen.bits.reset();
    offscreen.size = 0;
    offscreen.first_row = nullptr;
}

namespace {

bool fail() {
    const Host& h = host();
    if (h.message_box) h.message_box(h.user, "オフスクリーンの作成に失敗しました。", kBoxError);
    return false;
}

} // namespace

bool offscreen_create() {
    palette_build();
    offscreen_free();

    Offscreen& o = offscreen;
    o.depth = doll.rgb_view ? 24 : 8;
    o.width = doll.map_width;
    o.height = doll.map_height;
    o.bottom_up = no_dib_section;
    int32_t stride = offscreen_stride(o.width, o.depth);
    if (stride < 0 || o.height < 1 || o.height > 65535) return fail();
    o.stride = stride;
    doll.map_stride = stride;

    // The spare row goes at the end of memory in both layouts: bottom-up, the last pixel
    // of image row 0 is the one nearest to the end.
    size_t rows = static_cast<size_t>(o.height) + (o.depth == 24 ? 1 : 0);
    size_t size = rows * static_cast<size_t>(stride);
    if (size > kOffscreenMaxBytes) return fail();
    uint8_t* mem = new (std::nothrow) uint8_t[size];
    if (!mem) return fail();
    std::memset(mem, 0, size);
    o.bits.reset(mem);
    o.size = size;
    if (o.bottom_up) {
        o.first_row = mem + static_cast<size_t>(o.height - 1) * stride;
        o.pitch = -stride;
    } else {
        o.first_row = mem;
        o.pitch = stride;
    }
    logical_palette.halftone = doll.rgb_view;
    return true;
}

bool offscreen_matches_doll() {
    const Offscreen& o = offscreen;
    return o.first_row && o.width == doll.map_width && o.height == doll.map_height &&
           o.depth == (doll.rgb_view ? 24 : 8);
}

} // namespace tolven
