// The rule of the range-limited number fields (the offsets of the property dialogs): after
// each edit, text that is not a whole decimal number gets the previous text back, a number
// below the minimum becomes the minimum and one above the maximum the maximum; a number in
// range stays as typed. Empty text stays too, so that a field can be cleared and typed anew
// (it reads as 0).
#pragma once

#include <cstdint>
#include <string>

namespace tolven {

struct RangeEdit {
    std::string text; // what the field holds after the rule
    int32_t cursor = 0;
    bool replaced = false; // the rule put a value back (the cursor is the remembered one)
};

// The field held `before` with the cursor at `before_cursor`, and the edit made it `after`
// with the cursor at `after_cursor`. When the maximum is put in and it is written longer than
// `before`, the remembered cursor moves one character right.
RangeEdit range_edit_apply(const std::string& before, int32_t before_cursor,
                           const std::string& after, int32_t after_cursor, int32_t min,
                           int32_t max);

} // namespace tolven
