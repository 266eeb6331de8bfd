#include "fkiss/keywords.h"

#include "model/text.h"

namespace tolven {

const FkissKeyword fkiss_keywords[kFkissKeywordCount] = {
    // Events
    {"never", kEvNever, {}},
    {"initialize", kEvInitialize, {}},
    {"begin", kEvBegin, {}},
    {"end", kEvEnd, {}},
    {"alarm", kEvAlarm, {kTypeAlarm}},
    {"press", kEvPress, {kTypeCelOrObject}},
    {"release", kEvRelease, {kTypeCelOrObject}},
    {"catch", kEvCatch, {kTypeCelOrObject}},
    {"drop", kEvDrop, {kTypeCelOrObject}},
    {"fixcatch", kEvFixCatch, {kTypeCelOrObject}},
    {"fixdrop", kEvFixDrop, {kTypeCelOrObject}},
    {"unfix", kEvUnfix, {kTypeCelOrObject}},
    {"set", kEvSet, {kTypeSet}},
    {"col", kEvCol, {kTypeGroup}},
    {"in", kEvIn, {kTypeCelOrObject, kTypeCelOrObject}},
    {"out", kEvOut, {kTypeCelOrObject, kTypeCelOrObject}},
    {"leftside", kEvLeftSide, {kTypeCelOrObject, kTypeCelOrObject}},
    {"rightside", kEvRightSide, {kTypeCelOrObject, kTypeCelOrObject}},
    {"upside", kEvUpSide, {kTypeCelOrObject, kTypeCelOrObject}},
    {"downside", kEvDownSide, {kTypeCelOrObject, kTypeCelOrObject}},
    {"stillin", kEvStillIn, {kTypeObject, kTypeObject}},
    {"stillout", kEvStillOut, {kTypeObject, kTypeObject}},
    {"version", kEvVersion, {kTypeInteger}},
    {"collide", kEvCollide, {kTypeCelOrObject, kTypeCelOrObject}},
    {"apart", kEvApart, {kTypeCelOrObject, kTypeCelOrObject}},
    // Actions
    {"nop", kAcNop, {}},
    {"debug", kAcDebug, {kTypeText}},
    {"shell", kAcShell, {kTypeText}},
    {"unmap", kAcUnmap, {kTypeCelOrObject}},
    {"timer", kAcTimer, {kTypeAlarm, kTypeInteger}},
    {"randomtimer", kAcRandomTimer, {kTypeAlarm, kTypeInteger, kTypeInteger}},
    {"sound", kAcSound, {kTypeFile}},
    {"map", kAcMap, {kTypeCelOrObject}},
    {"altmap", kAcAltMap, {kTypeCelOrObject}},
    {"move", kAcMove, {kTypeObject, kTypeInteger, kTypeInteger}},
    {"changeset", kAcChangeSet, {kTypeSet}},
    {"changecol", kAcChangeCol, {kTypeGroup}},
    {"transparent", kAcTransparent, {kTypeCelOrObject, kTypeInteger}},
    {"windowsize", kAcWindowSize, {kTypeInteger, kTypeInteger}},
    {"viewport", kAcViewport, {kTypeInteger, kTypeInteger}},
    {"quit", kAcQuit, {}},
    {"movebyx", kAcMoveByX, {kTypeObject, kTypeObject, kTypeInteger}},
    {"movebyy", kAcMoveByY, {kTypeObject, kTypeObject, kTypeInteger}},
    {"moveto", kAcMoveTo, {kTypeObject, kTypeInteger, kTypeInteger}},
    {"music", kAcMusic, {kTypeFile}},
    {"notify", kAcNotify, {kTypeText}},
    {"iffixed", kAcIfFixed, {kTypeObject, kTypeAlarm, kTypeInteger}},
    {"ifmapped", kAcIfMapped, {kTypeCelOrObject, kTypeAlarm, kTypeInteger}},
    {"ifmoved", kAcIfMoved, {kTypeObject, kTypeAlarm, kTypeInteger}},
    {"ifnotfixed", kAcIfNotFixed, {kTypeObject, kTypeAlarm, kTypeInteger}},
    {"ifnotmapped", kAcIfNotMapped, {kTypeCelOrObject, kTypeAlarm, kTypeInteger}},
    {"ifnotmoved", kAcIfNotMoved, {kTypeObject, kTypeAlarm, kTypeInteger}},
    {"moverandx", kAcMoveRandX, {kTypeObject, kTypeInteger, kTypeInteger}},
    {"moverandy", kAcMoveRandY, {kTypeObject, kTypeInteger, kTypeInteger}},
    {"movetorand", kAcMoveToRand, {kTypeObject}},
    {"setfix", kAcSetFix, {kTypeObject, kTypeInteger}},
};

const FkissKeyword* fkiss_keyword_find(std::string_view word, bool exact_case) {
    for (const FkissKeyword& k : fkiss_keywords) {
        if (exact_case ? word == k.word : ascii_iequal(word, k.word)) return &k;
    }
    return nullptr;
}

const FkissKeyword* fkiss_keyword_of(int32_t code) {
    for (const FkissKeyword& k : fkiss_keywords)
        if (k.code == code) return &k;
    return nullptr;
}

} // namespace tolven
