// The core's own texts that are not numbered messages: labels, questions and the lines of the
// doll information, each in Japanese and English side by side (core_text.cpp).
#pragma once

namespace tolven {

enum class CoreText {
    kOffscreenFailed,     // a box when the offscreen image cannot be made
    kOpenAddressQuestion, // before a doll's web address opens; the address follows
    kPopupObject,         // the object item of the raw popup; %d the object number
    kGsOutside,           // the doll information's classes
    kGsFourProvisional,
    kGsThreeProvisional,
    kInfoHead, // screen size %d x %d, colours %d, cels %d, each on a line
    kInfoFkiss,
    kInfoFkissLevel, // the level's name follows
    kInfoTrueColor,
    kInfoMultiPalette,
};

// The text in English or Japanese, UTF-8. Never fails.
const char* core_text(CoreText id, bool english);

} // namespace tolven
