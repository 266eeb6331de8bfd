// The compositor and the scaled paint over cel records made from the input: sizes, offsets,
// strides and data pointers that may disagree with the pixels they describe, any depth,
// opacity, blend and membership, objects anywhere, either image depth, both blit families,
// and paint rectangles at any zoom and scroll.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/doll.h"
#include "platform/headless_host.h"
#include "render/blit.h"
#include "render/compositor.h"
#include "render/offscreen.h"
#include "render/palette.h"
#include "render/scaled_paint.h"
#include "render/scene.h"

using namespace tolven;

namespace {

struct Reader {
    const uint8_t* p;
    size_t n;
    uint32_t u8() {
        if (!n) return 0;
        --n;
        return *p++;
    }
    uint32_t u16() { return u8() | u8() << 8; }
    int32_t s16() { return static_cast<int16_t>(u16()); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A scene of its own for every input, on its own headless host.
    HeadlessHost host;
    Scene sc(host);
    Doll& doll = sc.doll;
    Reader in{data, size};
    doll_reset(doll);
    doll.map_width = 1 + static_cast<int32_t>(in.u8() % 96);
    doll.map_height = 1 + static_cast<int32_t>(in.u8() % 64);
    for (int i = 0; i < 16; ++i) doll.shared_palette[0][i] = Rgbx{uint8_t(in.u8()), 7, 9, 0};
    doll.next_shared_index = static_cast<int32_t>(in.u8());
    doll.set_group[0] = static_cast<int32_t>(in.u8() % 12) - 1;
    int cels = static_cast<int>(in.u8() % 12);
    for (int n = 0; n < cels && in.n; ++n) {
        Cel tmpl;
        uint32_t kind = in.u8();
        tmpl.bpp = kind % 4 == 0 ? 32 : kind % 4 == 1 ? 8 : kind % 4 == 2 ? 4 : uint8_t(kind);
        tmpl.alpha = static_cast<uint16_t>(in.u16() % 300);
        tmpl.blend = static_cast<uint8_t>(in.u8() % 3);
        tmpl.sets[0] = static_cast<uint8_t>(in.u8() % 4 != 0);
        auto c = cel_create("f.cel", tmpl);
        if (!c) break;
        c->flags = static_cast<uint8_t>(in.u8() & 1);
        size_t bytes = in.u16() % 2048;
        c->pixels.resize(bytes);
        for (uint8_t& b : c->pixels) b = static_cast<uint8_t>(in.u8());
        c->x = in.s16() % 200;
        c->y = in.s16() % 200;
        c->w = in.s16() % 80;
        c->h = in.s16() % 80;
        c->stride = in.s16() % 400;
        size_t offset = in.u16();
        c->data = bytes ? c->pixels.data() + offset % bytes : nullptr;
        c->colors = in.u8() % 8 ? doll.shared_tables : nullptr;
        DollObject o;
        o.number = n;
        o.x[0] = static_cast<int16_t>(in.s16() % 300);
        o.y[0] = static_cast<int16_t>(in.s16() % 300);
        cel_attach(doll, std::move(c), o, false);
    }
    uint32_t opts = in.u8();
    doll.rgb_view = opts & 1;
    if (!offscreen_create(sc)) return 0;
    select_blits(sc, opts & 4);
    int32_t l = in.s16(), t = in.s16(), r = in.s16(), b = in.s16();
    render_rect(sc, l, t, r, b);
    render_all(sc);

    static const uint32_t zooms[] = {2, 3, 4, 8, 16, 32, 64};
    uint32_t z = zooms[in.u8() % 7];
    Rect p{static_cast<int32_t>(in.u8()), static_cast<int32_t>(in.u8()),
           static_cast<int32_t>(in.u16() % 2000), static_cast<int32_t>(in.u16() % 2000)};
    PaintPlan plan = paint_plan(p, z, static_cast<int32_t>(in.u8()), static_cast<int32_t>(in.u8()),
                                sc.offscreen.width, sc.offscreen.height, sc.offscreen.depth, true);
    std::vector<uint8_t> block;
    paint_scaled_block(sc, plan, block);
    return 0;
}
