// The FKiSS keyword table: every command word with its code and argument types.
#pragma once

#include <cstdint>
#include <string_view>

namespace tolven {

// Event and action codes. Bit 8 marks an event; events with bit 7 as well (384-511) are
// extended events. Actions are 532-562.
enum FkissCode : int16_t {
    kEvNever = 256,
    kEvInitialize = 257,
    kEvAlarm = 258,
    kEvBegin = 259,
    kEvEnd = 260,
    kEvPress = 261,
    kEvRelease = 262,
    kEvCatch = 263,
    kEvDrop = 264,
    kEvFixCatch = 265,
    kEvFixDrop = 266,
    kEvUnfix = 267,
    kEvSet = 268,
    kEvCol = 269,
    kEvVersion = 280,
    kEvIn = 398,
    kEvOut = 399,
    kEvLeftSide = 400,
    kEvRightSide = 401,
    kEvUpSide = 402,
    kEvDownSide = 403,
    kEvStillIn = 406,
    kEvStillOut = 407,
    kEvCollide = 409,
    kEvApart = 410,

    kAcNop = 532,
    kAcDebug = 533,
    kAcShell = 534,
    kAcUnmap = 535,
    kAcMap = 536,
    kAcAltMap = 537,
    kAcMove = 538,
    kAcSound = 539,
    kAcTimer = 540,
    kAcRandomTimer = 541,
    kAcQuit = 542,
    kAcChangeSet = 543,
    kAcChangeCol = 544,
    kAcTransparent = 545,
    kAcWindowSize = 546,
    kAcViewport = 547,
    kAcMoveByX = 548,
    kAcMoveByY = 549,
    kAcMoveTo = 550,
    kAcMusic = 551,
    kAcNotify = 552,
    kAcIfFixed = 553,
    kAcIfMapped = 554,
    kAcIfMoved = 555,
    kAcIfNotFixed = 556,
    kAcIfNotMapped = 557,
    kAcIfNotMoved = 558,
    kAcMoveRandX = 559,
    kAcMoveRandY = 560,
    kAcMoveToRand = 561,
    kAcSetFix = 562,
};

// Argument-type bytes of the table: what each argument of a keyword names.
enum FkissArgType : uint8_t {
    kTypeEnd = 0,
    kTypeCelOrObject = 1,
    kTypeObject = 2,
    kTypeFile = 3,
    kTypeInteger = 4,
    kTypeText = 5,
    kTypeAlarm = 6,
    kTypeSet = 7,
    kTypeGroup = 8,
};

struct FkissKeyword {
    const char* word; // lower case, as scripts are expected to write it
    int16_t code;
    uint8_t types[4]; // argument types, ended by kTypeEnd
};

inline constexpr int kFkissKeywordCount = 56;

// The table, events first, in its fixed order.
extern const FkissKeyword fkiss_keywords[kFkissKeywordCount];

// An event code (bit 8 set)?
constexpr bool fkiss_is_event(int32_t code) {
    return (code & 0x100) != 0;
}

// An event whose handlers name a number (alarm, palette group, set): they are filed and
// matched by that number.
constexpr bool fkiss_is_number_event(int32_t code) {
    return code == kEvAlarm || code == kEvCol || code == kEvSet;
}

// An event raised by the pointer or "setfix" for a cel or object: its handlers are filed and
// matched by their cel or object.
constexpr bool fkiss_is_pointer_event(int32_t code) {
    return code == kEvPress || code == kEvRelease || code == kEvCatch || code == kEvDrop ||
           code == kEvFixCatch || code == kEvFixDrop || code == kEvUnfix;
}

// An extended event (codes 384-511), kept on the extended event list?
constexpr bool fkiss_is_extended(int32_t code) {
    return code >= 384 && code <= 511;
}

// An action code (bit 9 set, bit 8 clear)?
constexpr bool fkiss_is_action(int32_t code) {
    return (code & 0x300) == 0x200;
}

// Looks a command word up: ignoring ASCII case, or with exact case when `exact_case`.
// The row, or none when the word is not a keyword.
const FkissKeyword* fkiss_keyword_find(std::string_view word, bool exact_case);

// The row of a code, or none.
const FkissKeyword* fkiss_keyword_of(int32_t code);

} // namespace tolven
