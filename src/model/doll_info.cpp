#include "model/doll_info.h"

#include <cstdio>

#include "model/core_text.h"
#include "model/doll.h"

namespace tolven {

GsFacts gs_facts(const Doll& d) {
    GsFacts f;
    f.width = d.map_width;
    f.height = d.map_height;
    f.colours = d.next_shared_index;
    f.cels = d.cels_loaded;
    // Palette files from first_private on have colour tables of their own.
    f.private_tables = d.first_private <= d.palette_count;
    f.rgb_required = d.rgb_required;
    return f;
}

std::string gs_class(const GsFacts& f, bool english) {
    if (f.private_tables || f.rgb_required || f.width > 768 || f.height > 480 || f.colours > 256 ||
        f.cels > 512)
        return core_text(CoreText::kGsOutside, english);
    if (f.cels > 256) return core_text(CoreText::kGsFourProvisional, english);
    if (f.width > 640 || f.height > 400) return core_text(CoreText::kGsThreeProvisional, english);
    if (f.colours > 16 || f.cels > 128) return "KISS/GS2";
    return "KISS/GS1";
}

std::string fkiss_level_text(int32_t level) {
    std::string s = std::to_string(level / 10);
    if (level % 10) s += "." + std::to_string(level % 10);
    return s;
}

std::string doll_info_text(const Doll& d, bool english) {
    const GsFacts f = gs_facts(d);
    char head[160];
    std::snprintf(head, sizeof head, core_text(CoreText::kInfoHead, english), f.width, f.height,
                  f.colours, f.cels);
    std::string text = head + gs_class(f, english) + "\n";
    if (d.fkiss_enabled) text += core_text(CoreText::kInfoFkiss, english);
    if (d.fkiss_enabled && d.script_tables.level > 0)
        text += core_text(CoreText::kInfoFkissLevel, english) +
                fkiss_level_text(d.script_tables.level) + "\n";
    if (f.rgb_required && !f.private_tables) text += core_text(CoreText::kInfoTrueColor, english);
    if (f.private_tables) text += core_text(CoreText::kInfoMultiPalette, english);
    text.pop_back(); // the last line's end
    return text;
}

} // namespace tolven
