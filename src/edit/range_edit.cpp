#include "edit/range_edit.h"

#include <algorithm>

namespace tolven {

namespace {

// A whole signed decimal number (an optional '-' and at least one digit), saturated.
bool whole_number(const std::string& t, int64_t* value) {
    size_t i = t.size() && t[0] == '-' ? 1 : 0;
    if (i == t.size()) return false;
    int64_t v = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9') return false;
        v = std::min<int64_t>(v * 10 + (t[i] - '0'), int64_t(1) << 40);
    }
    *value = t[0] == '-' ? -v : v;
    return true;
}

} // namespace

RangeEdit range_edit_apply(const std::string& before, int32_t before_cursor,
                           const std::string& after, int32_t after_cursor, int32_t min,
                           int32_t max) {
    RangeEdit r{after, after_cursor, false};
    if (after.empty()) return r;
    int64_t v = 0;
    if (!whole_number(after, &v)) {
        r = {before, before_cursor, true};
    } else if (v < min) {
        r = {std::to_string(min), before_cursor, true};
    } else if (v > max) {
        r = {std::to_string(max), before_cursor, true};
        if (r.text.size() > before.size()) ++r.cursor;
    }
    r.cursor = std::clamp<int32_t>(r.cursor, 0, static_cast<int32_t>(r.text.size()));
    return r;
}

} // namespace tolven
