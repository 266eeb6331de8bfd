#include "edit/properties.h"

#include <algorithm>
#include <vector>

#include "edit/edit_mode.h"
#include "model/text.h"
#include "model/trace.h"
#include "play/object_ops.h"
#include "play/stage.h"
#include "render/compositor.h"
#include "render/display_mode.h"

namespace tolven {

namespace {

// The comment as it may stand on a cel line: no line breaks or NULs, at most 255 bytes,
// never ending inside a double-byte character.
std::string comment_cleaned(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const size_t n = sjis_lead(c) && i + 1 < text.size() ? 2 : 1;
        if (n == 1 && (c == '\r' || c == '\n' || c == 0)) {
            ++i;
            continue;
        }
        if (out.size() + n > kCommentLimit) break;
        out.append(text.substr(i, n));
        i += n;
    }
    return out;
}

bool any_translucent(const Doll& d) {
    for (const Cel* c : d.cels)
        if (c->alpha0 < 255) return true;
    return false;
}

int32_t clamp_offset(int64_t v, int32_t max) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, 0, std::max(0, max)));
}

} // namespace

uint32_t transparency_of(uint16_t alpha0) {
    return alpha0 == 0 ? 256u : 255u - std::min<uint16_t>(alpha0, 255);
}

uint16_t opacity_of(uint32_t transparency) {
    return static_cast<uint16_t>(255 - std::min<uint32_t>(transparency, 255));
}

uint32_t read_unsigned(std::string_view text) {
    size_t b = text.find_first_not_of(" \t");
    if (b == std::string_view::npos) return 0;
    size_t e = text.find_last_not_of(" \t");
    text = text.substr(b, e - b + 1);
    uint64_t v = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return 0;
        v = std::min<uint64_t>(v * 10 + uint64_t(ch - '0'), UINT32_MAX);
    }
    return static_cast<uint32_t>(v);
}

CelFields cel_fields_of(const Cel& c) {
    CelFields f;
    f.fix = c.obj ? static_cast<uint32_t>(std::max(c.obj->fix0, 0)) : 0;
    for (int s = 0; s < kSets; ++s) f.sets[s] = c.sets[s] != 0;
    f.palette = static_cast<uint32_t>(std::max<int16_t>(c.palette, 0));
    f.transparency = transparency_of(c.alpha0);
    f.comment = c.comment.value_or(std::string());
    f.x0 = c.x0;
    f.y0 = c.y0;
    return f;
}

OffsetRange cel_offset_range(const Doll& d, const Cel& c) {
    return {std::max(0, d.map_width - c.w), std::max(0, d.map_height - c.h)};
}

OffsetRange object_offset_range(const Doll& d, const DollObject& o) {
    if (o.min_x0 == kNoMinimum || o.min_y0 == kNoMinimum) return {};
    const int64_t mx = int64_t(d.map_width) + o.min_x0 - o.w;
    const int64_t my = int64_t(d.map_height) + o.min_y0 - o.h;
    return {static_cast<int32_t>(std::clamp<int64_t>(mx, 0, INT32_MAX)),
            static_cast<int32_t>(std::clamp<int64_t>(my, 0, INT32_MAX))};
}

DisplaySwitch cel_fields_apply(Stage& st, EditState& e, Cel* c, const CelFields& f) {
    if (!c || !c->obj) return DisplaySwitch::kNone;
    Doll& d = st.doll;
    DollObject* o = c->obj;
    const int cs = st.current_set;
    bool redraw = false;
    DisplaySwitch switched = DisplaySwitch::kNone;

    // 1. The fix: the largest configured fix decides what cannot be caught, and the bodies
    // follow it.
    const int32_t fix = static_cast<int32_t>(std::min<uint32_t>(f.fix, kFixLimit));
    if (fix != o->fix0) {
        c->flags |= kCelRegenLine;
        o->fix0 = o->fix = fix;
        int32_t largest = 0;
        for (const DollObject* p : doll_objects(d)) largest = std::max(largest, p->fix0);
        d.max_fix = largest ? largest : kFixLimit;
        for (DollObject* p : doll_objects(d)) p->body = 0;
        mark_bodies(d, false);
    }

    // 2. The sets.
    for (int s = 0; s < kSets; ++s) {
        const uint8_t in = f.sets[s] ? 1 : 0;
        if (c->sets[s] == in) continue;
        c->flags |= kCelRegenLine;
        if (s == cs) redraw = true;
        c->sets[s] = in;
        // A set that shows a cel is a set the doll uses, as the reader counts them.
        if (in) d.set_used[s] = 1;
    }

    // 3. The palette: only a palette file the doll has (its colour tables must exist).
    const int32_t last = std::max(0, d.palette_count - 1);
    const int16_t palette = static_cast<int16_t>(std::min<uint32_t>(f.palette, uint32_t(last)));
    if (palette != c->palette) {
        c->flags |= kCelRegenLine;
        redraw = true;
        c->palette = palette;
        const size_t slot = static_cast<size_t>(palette) - static_cast<size_t>(d.first_private);
        if (palette < d.first_private || c->bpp == 32 || slot >= d.private_tables.size() ||
            !d.private_tables[slot])
            c->colors = d.shared_tables;
        else
            c->colors = d.private_tables[slot]->tables;
    }

    // 4. The opacity. A script's change in force (alpha differs) is left alone.
    const uint16_t alpha = opacity_of(f.transparency);
    if (alpha != c->alpha0) {
        c->flags |= kCelRegenLine;
        redraw = true;
        if (c->alpha == c->alpha0) c->alpha = alpha;
        c->alpha0 = alpha;
        // Translucency shows only in a 24-bit image. The switch is remembered only when this
        // dialog made it, so that going back never takes a doll that needs True Color to 256
        // colours.
        if (alpha < 255 && !e.switched_true_color && st.display_mode == kMode256) {
            if (set_display_mode(st, kModeTrueColor)) {
                e.switched_true_color = true;
                switched = DisplaySwitch::kToTrueColor;
            }
        } else if (alpha == 255 && e.switched_true_color && !any_translucent(d)) {
            e.switched_true_color = false;
            if (st.display_mode == kModeTrueColor && set_display_mode(st, kMode256))
                switched = DisplaySwitch::kTo256;
        }
    }

    // 5. The comment; none and empty are the same.
    const std::string comment = comment_cleaned(f.comment);
    if (comment != c->comment.value_or(std::string())) {
        c->flags |= kCelRegenLine;
        if (comment.empty())
            c->comment.reset();
        else
            c->comment = comment;
    }

    // 6. The offset, kept where the cel stays inside the playfield. An offset left as it was
    // stays, even where it lies outside that range.
    if (f.x0 != c->x0 || f.y0 != c->y0) {
        const OffsetRange range = cel_offset_range(d, *c);
        const int32_t x0 = clamp_offset(f.x0, range.max_x), y0 = clamp_offset(f.y0, range.max_y);
        if (x0 != c->x0 || y0 != c->y0) set_cel_offset(st, c, x0, y0, nullptr);
    }

    // 7. The doll is modified; a display switch has already redrawn everything.
    if (c->flags & kCelRegenLine) d.modified = true;
    if (redraw && switched == DisplaySwitch::kNone) {
        Rect r = cel_image_rect(st, *c);
        render_rect(st, r.left, r.top, r.right, r.bottom);
    }
    return switched;
}

bool object_offset_apply(Stage& st, DollObject* o, int32_t x, int32_t y) {
    if (!o || !o->first_cel() || o->min_x0 == kNoMinimum) return false;
    if (x == o->min_x0 && y == o->min_y0) return false;
    const OffsetRange range = object_offset_range(st.doll, *o);
    x = clamp_offset(x, range.max_x);
    y = clamp_offset(y, range.max_y);
    // The object's offset moves as each cel is set: the step is taken from the start.
    const int32_t dx = x - o->min_x0, dy = y - o->min_y0;
    if (!dx && !dy) return false;
    std::vector<Cel*> cels;
    for (Cel* c : object_cels(*o)) cels.push_back(c);
    Rect pending;
    for (Cel* c : cels) set_cel_offset(st, c, c->x0 + dx, c->y0 + dy, &pending);
    render_rect(st, pending.left, pending.top, pending.right, pending.bottom);
    return true;
}

void cel_dialog_trace(const Doll& d, const Cel& c) {
    trace_printf(d, "cel:x=%d,y=%d,w=%d,h=%d,x0=%d,y0=%d,w0=%d,h0=%d\n", c.x, c.y, c.w, c.h, c.x0,
                 c.y0, c.w0, c.h0);
    if (const DollObject* o = c.obj)
        trace_printf(d, "obj:x=%d,y=%d,w=%d,h=%d,x0=%d,y0=%d,w0=%d,h0=%d\n", o->x[0], o->y[0], o->w,
                     o->h, o->x0[0], o->y0[0], o->w0, o->h0);
}

} // namespace tolven
