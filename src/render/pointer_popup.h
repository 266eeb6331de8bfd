// The content of the right-click popup, built apart from showing it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/doll.h"
#include "render/view_hooks.h"

namespace tolven {

// The object item of the raw popup; its cels follow from 20001 on.
inline constexpr int32_t kPopupObjectCommand = 20000;

// Shown when the popup menu could not be destroyed.
inline constexpr const char* kPopupDestroyFailed = "メニューの破棄に失敗しました。";

struct CommentPopup {
    PopupMenu menu;
    bool raw = false;         // the object item and the cels with raw comments
    std::string comment_text; // formatted comments for the mascot (raw bytes, <= 1023)
    std::vector<Cel*> cels;   // raw form: the cel of item 20001 + i
};

// The popup for a right click on cel `hit`: with `raw` (RawComment or edit mode) the object
// item, a separator and each of the object's cels in the current set with its raw comment
// (grayed when unmapped, checked for `hit`); otherwise each line of each such cel's
// formatted comment, with the text for the mascot. Empty for none. Cannot fail.
CommentPopup build_comment_popup(Cel* hit, bool raw);

} // namespace tolven
