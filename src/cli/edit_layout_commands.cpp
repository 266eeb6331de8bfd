#include "cli/edit_layout_commands.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "cli/dump.h"
#include "cli/paint_png.h"
#include "edit/edit_mode.h"
#include "edit/grouping.h"
#include "edit/properties.h"
#include "fkiss/set_switch.h"
#include "model/doll.h"
#include "model/text.h"
#include "play/stage.h"
#include "render/scaled_paint.h"

namespace tolven::cli {

namespace {

bool parse_int(const std::string& s, long lo, long hi, int32_t& out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (*end || errno || v < lo || v > hi) return false;
    out = static_cast<int32_t>(v);
    return true;
}

bool parse_pair(const std::string& s, int32_t& x, int32_t& y) {
    size_t comma = s.find(',');
    return comma != std::string::npos && parse_int(s.substr(0, comma), INT32_MIN, INT32_MAX, x) &&
           parse_int(s.substr(comma + 1), INT32_MIN, INT32_MAX, y);
}

// "X1,Y1:X2,Y2" as a rectangle with its corners ordered.
bool parse_rect(const std::string& s, Rect& r) {
    size_t colon = s.find(':');
    int32_t x1, y1, x2, y2;
    if (colon == std::string::npos || !parse_pair(s.substr(0, colon), x1, y1) ||
        !parse_pair(s.substr(colon + 1), x2, y2))
        return false;
    r = Rect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    return true;
}

void note(const std::string& text) {
    std::fprintf(stderr, "tolven-cli edit: %s\n", text.c_str());
}

} // namespace

bool run_group(EditContext& c, const std::vector<std::string>& args, std::string& error) {
    Rect r;
    const bool fixed = args.size() == 2 && args[1] == "--fixed";
    if (!parse_rect(args[0], r) || (args.size() == 2 && !fixed)) {
        error = "usage: group X1,Y1:X2,Y2 [--fixed]";
        return false;
    }
    if (group_cels(c.stage, r, fixed) == 0)
        note("group " + args[0] + ": no cel alone in its object lies inside");
    return true;
}

bool run_ungroup(EditContext& c, const std::vector<std::string>& args, std::string& error) {
    Rect r;
    if (!parse_rect(args[0], r)) {
        error = "usage: ungroup X1,Y1:X2,Y2";
        return false;
    }
    if (ungroup_cels(c.stage, r) == 0)
        note("ungroup " + args[0] + ": no cel of a group other than its first lies inside");
    return true;
}

bool run_cel(EditContext& c, const std::vector<std::string>& args, std::string& error) {
    Doll& d = c.stage.doll;
    Cel* cel = nullptr;
    int same = 0;
    for (Cel* k : d.cels)
        if (ascii_iequal(k->name, utf8_to_cp932(args[0])) && k->obj) {
            if (!cel) cel = k;
            ++same;
        }
    if (!cel) {
        error = "cel: no cel named " + args[0];
        return false;
    }
    if (same > 1) note("cel " + args[0] + ": the first of " + std::to_string(same) + " is changed");
    CelFields f = cel_fields_of(*cel);
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        const size_t eq = a.find('=');
        const std::string key = a.substr(0, eq),
                          value = eq == std::string::npos ? "" : a.substr(eq + 1);
        int32_t n = 0;
        bool ok = eq != std::string::npos;
        if (!ok) {
        } else if (key == "fix" || key == "palette" || key == "transparency") {
            ok = parse_int(value, 0, INT32_MAX, n);
            (key == "fix"       ? f.fix
             : key == "palette" ? f.palette
                                : f.transparency) = static_cast<uint32_t>(n);
        } else if (key == "sets") {
            for (bool& s : f.sets) s = false;
            for (char ch : value) {
                ok = ok && ch >= '0' && ch <= '9';
                if (ok) f.sets[ch - '0'] = true;
            }
        } else if (key == "comment") {
            f.comment = utf8_to_cp932(value);
        } else if (key == "offset") {
            ok = parse_pair(value, f.x0, f.y0);
        } else {
            ok = false;
        }
        if (!ok) {
            error = "cel: cannot use '" + a +
                    "' (fix=N sets=0123... palette=N transparency=N comment=TEXT offset=X,Y)";
            return false;
        }
    }
    cel_fields_apply(c.stage, c.edit, cel, f);
    return true;
}

bool run_object(EditContext& c, const std::vector<std::string>& args, std::string& error) {
    int32_t number = 0, x = 0, y = 0;
    DollObject* o = nullptr;
    if (!parse_int(args[0], 0, INT32_MAX, number) || args[1].rfind("offset=", 0) != 0 ||
        !parse_pair(args[1].substr(7), x, y)) {
        error = "usage: object N offset=X,Y";
        return false;
    }
    o = object_find(c.stage.doll, number);
    if (!o || !o->first_cel()) {
        error = "object: there is no object #" + args[0];
        return false;
    }
    object_offset_apply(c.stage, o, x, y);
    return true;
}

bool run_dump(EditContext& c, const std::vector<std::string>& args, std::string& error) {
    std::ofstream out(args[0], std::ios::binary);
    out << dump_doll_json(c.stage.doll, OpenResult{}) << "\n";
    out.close();
    if (!out) {
        error = "dump: cannot write " + args[0];
        return false;
    }
    return true;
}

bool run_render(EditContext& c, const std::vector<std::string>& args, std::string& error) {
    int32_t set = 0;
    if (!parse_int(args[0], 0, kSets - 1, set)) {
        error = "usage: render N OUT.png";
        return false;
    }
    Stage& st = c.stage;
    show_set(st, set);
    const Offscreen& off = st.offscreen;
    if (!off.first_row) {
        error = "render: no picture for this playfield";
        return false;
    }
    PaintPlan plan = paint_plan(Rect{0, 0, off.width, off.height}, 4, 0, 0, off.width, off.height,
                                off.depth, true);
    if (!write_painted_png(st, args[1], plan, error)) {
        error = "render: " + error;
        return false;
    }
    return true;
}

} // namespace tolven::cli
