#include "render/compositor.h"

#include <cstring>

#include "render/blit.h"
#include "render/palette.h"
#include "render/scene.h"

namespace tolven {

namespace {

// Bytes per source pixel of a cel, 0 for a depth the compositor cannot draw.
int32_t pixel_bytes(const Cel& c) {
    if (c.bpp == 32) return 4;
    if (c.bpp == 4 || c.bpp == 8) return 1;
    return 0;
}

// The trimmed box must lie inside the cel's pixel memory; a cel whose records disagree with
// its pixels is not drawn rather than read out of bounds.
bool cel_pixels_valid(const Cel& c, int32_t bytes) {
    if (!c.data || c.w <= 0 || c.h <= 0 || c.pixels.empty()) return false;
    const uint8_t* base = c.pixels.data();
    if (c.data < base || c.data >= base + c.pixels.size()) return false;
    size_t offset = static_cast<size_t>(c.data - base);
    int64_t row = int64_t(c.w) * bytes;
    if (c.stride < row) return false;
    int64_t end = int64_t(offset) + int64_t(c.h - 1) * c.stride + row;
    return end <= int64_t(c.pixels.size());
}

void clear_rect(Offscreen& off, const uint8_t background[3], const Rect& r) {
    int32_t w = r.right - r.left;
    if (off.depth == 8) {
        for (int32_t y = r.top; y < r.bottom; ++y)
            std::memset(off.row(y) + r.left, 0, static_cast<size_t>(w));
        return;
    }
    // The first row is filled, the others are copies of it.
    const uint8_t* first = off.row(r.top) + 3 * r.left;
    fill_rgb(off.row(r.top) + 3 * r.left, background, w);
    for (int32_t y = r.top + 1; y < r.bottom; ++y)
        std::memcpy(off.row(y) + 3 * r.left, first, static_cast<size_t>(w) * 3);
}

} // namespace

void composite_rect(Scene& s, int32_t set, int32_t group, const Rect& r) {
    const Doll& d = s.doll;
    Offscreen& off = s.offscreen;
    const BlitTable& blits = s.blits;
    if (set < 0 || set >= kSets) set = 0;
    if (group < 0 || group >= kGroups) group = 0;
    clear_rect(off, s.background_color, r);
    const bool rgb = off.depth == 24;

    for (const Cel* c : reversed(d.cels)) {
        if (!c->sets[set] || (c->flags & kCelUnmapped) || !c->h || !c->obj) continue;
        int32_t bytes = pixel_bytes(*c);
        if (!bytes) continue;
        int64_t X = int64_t(c->obj->x[set]) + c->x;
        int64_t Y = int64_t(c->obj->y[set]) + c->y;
        int64_t X2 = X + c->w, Y2 = Y + c->h;
        if (!(X < r.right && Y < r.bottom && X2 > r.left && Y2 > r.top)) continue;
        if (!cel_pixels_valid(*c, bytes)) continue;

        const uint8_t* src = c->data;
        if (X < r.left) {
            src += (r.left - X) * bytes;
            X = r.left;
        }
        if (Y < r.top) {
            src += (r.top - Y) * c->stride;
            Y = r.top;
        }
        if (X2 > r.right) X2 = r.right;
        if (Y2 > r.bottom) Y2 = r.bottom;
        auto w = static_cast<int32_t>(X2 - X);
        auto h = static_cast<int32_t>(Y2 - Y);
        uint8_t* dst = off.row(static_cast<int32_t>(Y)) + X * (rgb ? 3 : 1);

        if (rgb) {
            if (bytes == 4) {
                if (c->blend == 1)
                    blit_argb_multiply(dst, src, w, h, off.pitch, c->stride, c->alpha);
                else
                    blits.argb(dst, src, w, h, off.pitch, c->stride, c->alpha);
            } else {
                const Rgbx* table = c->colors ? c->colors[group] : nullptr;
                if (!table) continue;
                blits.index_rgb(dst, src, w, h, off.pitch, c->stride, c->alpha & 0xFF, table);
            }
        } else if (bytes == 4) {
            // Only the colours the doll registered; with none, the whole group.
            int32_t count = d.next_shared_index > 1 ? d.next_shared_index : kColors;
            blit_argb_nearest(dst, src, w, h, off.pitch, c->stride, d.shared_palette[group], count);
        } else {
            blits.index(dst, src, w, h, off.pitch, c->stride, 0);
        }
    }
}

Rect invalidation_rect(const Rect& r, uint32_t z, int32_t sx, int32_t sy) {
    // The rectangle is inside the playfield here, so the products are not negative.
    int64_t e = z == 3 ? 1 : 0;
    auto scale = [z](int32_t v) { return int64_t(uint64_t(uint32_t(v)) * z / 4); };
    return Rect{static_cast<int32_t>(scale(r.left) - sx), static_cast<int32_t>(scale(r.top) - sy),
                static_cast<int32_t>(scale(r.right) + e - sx),
                static_cast<int32_t>(scale(r.bottom) + e - sy)};
}

void render_rect(Scene& s, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (!s.render_gate) return;
    // Between a change of the playfield or depth and the next offscreen_create nothing may
    // be composited: the image would not fit the doll.
    if (!offscreen_matches_doll(s)) return;
    const Offscreen& off = s.offscreen;
    Rect r{left < 0 ? 0 : left, top < 0 ? 0 : top, right > off.width ? off.width : right,
           bottom > off.height ? off.height : bottom};
    if (r.top >= r.bottom || r.left >= r.right) return;

    composite_rect(s, s.current_set, current_group(s), r);
    scene_invalidate(s, invalidation_rect(r, s.view.zoom, s.view.scroll_x, s.view.scroll_y));
}

void render_rect(Scene& s, const Rect& r) {
    render_rect(s, r.left, r.top, r.right, r.bottom);
}

void render_all(Scene& s) {
    render_rect(s, 0, 0, s.doll.map_width, s.doll.map_height);
}

void render_all_now(Scene& s) {
    render_all(s);
    s.host->paint_now();
}

} // namespace tolven
