/*
 * Formats an object's number, position and fix values and sends the line to the host.
 */
#include "play/status.h"

#include <cstdio>

#include "play/stage.h"

namespace tolven {

std::string status_show_object(Stage& st, const DollObject& obj) {
    // A set outside 0..kSets - 1 falls back to 0.
    int32_t set = st.current_set < 0 || st.current_set >= kSets ? 0 : st.current_set;
    char buf[96];
    std::snprintf(buf, sizeof buf, "#%d:(%d,%d) %d / %d", obj.number, obj.x[set], obj.y[set],
                  obj.fix, obj.fix0);
    std::string text = buf;
    st.host->show_status(text);
    return text;
}

} // namespace tolven
