#include "save/set_edit.h"

#include <cstdio>
#include <unordered_map>

#include "model/doll.h"
#include "model/placement.h"
#include "model/trace.h"

namespace tolven {

namespace {

// Object numbers up to this are positioned by set lines; one beyond would need a line of
// millions of "*".
constexpr int32_t kMaxPositionedObject = 32767;
// The reader takes lines of at most 255 characters before the line end.
constexpr size_t kReaderLine = 255;

std::string position_text(int16_t x, int16_t y) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d,%d", x, y);
    return buf;
}

// What a save needs to know of an object besides its records.
struct ObjectFacts {
    uint16_t shown = 0;    // the sets in which one of its cels is
    bool reshaped = false; // a cel's offset or line changed, so its extents may have
};

struct Planner {
    const Doll& d;
    const ReadText& t;
    const CnfLayout& l;
    std::string_view eol;
    std::unordered_map<const DollObject*, ObjectFacts> facts;
    int32_t map_w = 0, map_h = 0; // the playfield the saved text gives, grown as the reader does
    SetEdits out;

    bool shown(const DollObject& o, int s) const {
        auto it = facts.find(&o);
        return it != facts.end() && (it->second.shown >> s & 1);
    }

    // Where the reader puts the object in set s when the text gives (x, y) or nothing.
    std::pair<int16_t, int16_t> placed(const DollObject& o, int16_t x, int16_t y) const {
        place_object(o, map_w, map_h, x, y);
        return {x, y};
    }

    // The position set s of the text gives the object before placement.
    std::pair<int16_t, int16_t> raw(const DollObject& o, int s) const {
        const size_t n = static_cast<size_t>(o.number);
        if (static_cast<size_t>(s) < l.sets.size()) {
            const std::vector<SetItem>& items = l.sets[static_cast<size_t>(s)].items;
            auto first = l.first_cel_line.find(o.number);
            const bool exists = first != l.first_cel_line.end() && n < items.size() &&
                                first->second < items[n].line;
            if (exists && !items[n].star) return {items[n].x, items[n].y};
            return {0, 0};
        }
        // Sets without a line copy set 0 as the save writes it, for the objects shown in them.
        if (!shown(o, s) || s == 0) return {0, 0};
        return wants(o, 0) ? std::pair<int16_t, int16_t>{o.x[0], o.y[0]} : raw(o, 0);
    }

    // Whether set s must now say where the object is: the text read back would put it
    // elsewhere, and it is not where it stood when shown (an unmoved object keeps its text
    // even when start-up scripts moved it).
    bool wants(const DollObject& o, int s) const {
        const std::pair<int16_t, int16_t> cur{o.x[s], o.y[s]};
        auto [x, y] = raw(o, s);
        if (placed(o, x, y) == cur) return false;
        // A set without a line copies set 0: once set 0 changes, so does it.
        if (static_cast<size_t>(s) >= l.sets.size() && s != 0 && shown(o, s) && wants(o, 0))
            return true;
        // Kept only while the text would be placed as it was then: same extents, same
        // playfield.
        auto it = d.shown.objects.find(&o);
        auto f = facts.find(&o);
        bool reshaped = (f != facts.end() && f->second.reshaped) || d.shown.map_width != map_w ||
                        d.shown.map_height != map_h;
        return it == d.shown.objects.end() || reshaped || it->second.x[s] != cur.first ||
               it->second.y[s] != cur.second;
    }

    // Whether a whole line of set s may give the object "*": it is in none of the set's cels
    // and stands where "*" puts it.
    bool star_will_do(const DollObject& o, int s) const {
        return !shown(o, s) && placed(o, 0, 0) == std::pair<int16_t, int16_t>{o.x[s], o.y[s]};
    }

    void playfield();
    void edit_group(int s);
};

void Planner::playfield() {
    int32_t w = l.map_w, h = l.map_h;
    playfield_needed(d, w, h);
    if (w != d.map_width || h != d.map_height) {
        char buf[48];
        std::snprintf(buf, sizeof buf, "(%d,%d)", d.map_width, d.map_height);
        if (l.size_line >= 0) {
            const size_t line = static_cast<size_t>(l.size_line);
            size_t rest = size_line_rest(t.lines[line].body);
            if (rest == std::string_view::npos) rest = t.lines[line].body.size();
            out.edits.push_back({line, 0, rest, buf});
        } else {
            out.size_line = std::string(buf) + std::string(eol);
        }
        w = d.map_width;
        h = d.map_height;
        playfield_needed(d, w, h);
    }
    map_w = w;
    map_h = h;
}

void Planner::edit_group(int s) {
    const SetGroup& g = l.sets[static_cast<size_t>(s)];
    std::vector<TextEdit> mine;
    std::string append;
    size_t next = g.items.size();
    for (const DollObject* o : doll_objects(d)) {
        if (o->number < 0 || o->number > kMaxPositionedObject || !wants(*o, s)) continue;
        const size_t n = static_cast<size_t>(o->number);
        const std::string text = position_text(o->x[s], o->y[s]);
        if (n < g.items.size()) {
            mine.push_back({g.items[n].line, g.items[n].begin, g.items[n].end, text});
            continue;
        }
        for (; next < n; ++next) {
            const DollObject* gap = object_find(d, static_cast<int32_t>(next));
            append += gap && !star_will_do(*gap, s) ? " " + position_text(gap->x[s], gap->y[s])
                                                    : std::string(" *");
        }
        append += " " + text;
        next = n + 1;
    }
    if (!append.empty()) mine.push_back({g.append_line, g.append_at, g.append_at, append});

    // A line the edits make longer than the reader takes is written anew with its set.
    bool too_long = false;
    for (size_t line : g.lines) {
        size_t size = t.lines[line].body.size();
        bool touched = false;
        for (const TextEdit& e : mine) {
            if (e.line != line) continue;
            touched = true;
            size = size + e.text.size() - (e.end - e.begin);
        }
        too_long = too_long || (touched && size > kReaderLine);
    }
    if (too_long) {
        out.regenerate[static_cast<size_t>(s)] = true;
        std::string_view le = t.lines[g.lines[0]].eol.empty() ? eol : t.lines[g.lines[0]].eol;
        set_line_compose(
            d, s, le, [&](const DollObject& o) { return star_will_do(o, s); },
            out.whole[static_cast<size_t>(s)]);
        return;
    }
    out.edits.insert(out.edits.end(), mine.begin(), mine.end());
}

} // namespace

bool SetEdits::any() const {
    if (!edits.empty() || !added.empty() || !size_line.empty()) return true;
    for (bool r : regenerate)
        if (r) return true;
    return false;
}

SetEdits set_edits(const Doll& d, const ReadText& t, const CnfLayout& l, std::string_view eol) {
    Planner p{d, t, l, eol, {}, 0, 0, {}};
    for (const Cel* c : d.cels) {
        if (!c->obj) continue;
        ObjectFacts& f = p.facts[c->obj];
        for (int s = 0; s < kSets; ++s)
            if (c->sets[s]) f.shown = static_cast<uint16_t>(f.shown | 1u << s);
        if (c->flags & (kCelRegenLine | kCelRewriteHead)) f.reshaped = true;
    }
    p.playfield();
    p.out.regenerate.assign(l.sets.size(), false);
    p.out.whole.resize(l.sets.size());
    int last_needed = -1;
    for (int s = 0; s < kSets; ++s) {
        if (static_cast<size_t>(s) < l.sets.size()) {
            p.edit_group(s);
            continue;
        }
        for (const DollObject* o : doll_objects(d))
            if (o->number >= 0 && o->number <= kMaxPositionedObject && p.wants(*o, s))
                last_needed = s;
    }
    for (int s = static_cast<int>(l.sets.size()); s <= last_needed; ++s)
        set_line_compose(
            d, s, eol, [&](const DollObject& o) { return p.star_will_do(o, s); }, p.out.added);
    return std::move(p.out);
}

void set_line_compose(const Doll& d, int s, std::string_view eol,
                      const std::function<bool(const DollObject&)>& skip, std::string& out) {
    const size_t wrap = d.wrap_min > 0 ? static_cast<size_t>(d.wrap_min) : 1;
    char buf[48];
    std::snprintf(buf, sizeof buf, "$%d", d.set_group[s]);
    std::string line = buf;
    bool any = false;
    auto flush = [&]() {
        out += line;
        out += eol;
        line.clear();
    };
    auto append = [&](std::string_view item) {
        if (!line.empty() && line.size() + item.size() > kReaderLine) flush();
        line += item;
        if (line.size() >= wrap) flush();
    };
    int32_t next = 0;
    for (const DollObject* o : doll_objects(d)) {
        if (s == 0) trace_printf(d, "#%d (%d,%d)\n", o->number, o->x[0], o->y[0]);
        if (o->number < next || o->number > kMaxPositionedObject) continue;
        if (skip(*o)) continue;
        for (int32_t i = next; i < o->number; ++i) append(" *");
        append(" " + position_text(o->x[s], o->y[s]));
        any = true;
        next = o->number + 1;
    }
    if (!any) append(" *");
    if (!line.empty()) flush();
}

} // namespace tolven
