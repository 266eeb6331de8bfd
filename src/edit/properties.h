// The cel and object property dialogs without their windows: what they show, the ranges of
// their offset fields, reading the typed numbers, and applying the fields on OK.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/doll.h"
#include "platform/host.h"

namespace tolven {

struct Stage;
struct EditState;

inline constexpr int32_t kFixLimit = 32767;
inline constexpr size_t kCommentLimit = 255; // bytes of a cel comment

// The cel dialog's fields. As shown, then as typed; the dialog applies them on OK.
struct CelFields {
    uint32_t fix = 0;          // the object's configured fix
    bool sets[kSets] = {};     // membership per set
    uint32_t palette = 0;      // palette file number
    uint32_t transparency = 0; // 255 - opacity; 256 shows an opacity of 0
    std::string comment;       // raw doll bytes; empty for none
    int32_t x0 = 0, y0 = 0;    // the cel's offset
};

// What applying the cel dialog did to the display mode.
enum class DisplaySwitch : int32_t { kNone = 0, kToTrueColor = 1, kTo256 = 2 };

// The fields the dialog shows for a cel.
CelFields cel_fields_of(const Cel& c);

// The transparency shown for an opacity: 255 - alpha0, or 256 for an opacity of 0.
uint32_t transparency_of(uint16_t alpha0);
// The opacity a typed transparency gives: 255 - min(value, 255).
uint16_t opacity_of(uint32_t transparency);

// A typed number read as the dialog reads it: unsigned decimal, spaces around it allowed;
// anything else (empty, letters, a sign) reads as 0; too large saturates.
uint32_t read_unsigned(std::string_view text);

// The cel dialog's OK, in order: the fix (clamped to 32767; a change recomputes max_fix and
// the bodies), the sets (a set newly shown is marked used), the palette (kept below the doll's
// palette count), the opacity (a translucent cel switches the display to True Color once, and the
// last one made opaque again switches back), the comment (line breaks dropped, cut at 255 bytes on
// a character boundary) and the offset (kept in its range). A changed field marks the cel's line
// for regeneration and the doll as modified; what changed is redrawn. Nothing for a cel without
// object.
DisplaySwitch cel_fields_apply(Stage& st, EditState& e, Cel* c, const CelFields& f);

// The ranges of the offset fields: the cel's offset 0..W - w and 0..H - h; the object's
// 0..W + min_x0 - w and 0..H + min_y0 - h (never below 0).
struct OffsetRange {
    int32_t max_x = 0, max_y = 0;
};
OffsetRange cel_offset_range(const Doll& d, const Cel& c);
OffsetRange object_offset_range(const Doll& d, const DollObject& o);

// The object dialog's OK: when (x, y) (kept in range) differs from the object's offset
// (min_x0, min_y0), every cel of the object moves by the difference and the union of the
// changed areas is redrawn once. True when something moved.
bool object_offset_apply(Stage& st, DollObject* o, int32_t x, int32_t y);

// The cel dialog's traces on opening: the cel's box and offset, and its object's position in
// set 0, extents, loaded position in set 0 and loaded extents.
void cel_dialog_trace(const Doll& d, const Cel& c);

} // namespace tolven
