/*
 * Formats an object's status line and hands it to the sink, if one is installed.
 */
#include "render/status.h"

#include <cstdio>

namespace tolven {

void (*status_sink)(const std::string& text) = nullptr;

std::string status_show_object(const DollObject& obj) {
    // An out-of-range set falls back to set 0.
    int32_t set = current_set < 0 || current_set >= kSets ? 0 : current_set;
    char buf[96];
    std::snprintf(buf, sizeof buf, "#%d:(%d,%d) %d / %d", obj.number, obj.x[set], obj.y[set],
                  obj.fix, obj.fix0);
    std::string text = buf;
    if (status_sink) status_sink(text);
    return text;
}

} // namespace tolven
