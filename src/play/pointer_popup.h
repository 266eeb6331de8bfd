// The content of the right-click popup, built apart from showing it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/doll.h"
#include "platform/host.h"

namespace tolven {

struct Stage;

// What a choosing item of the raw popup opens in edit mode: the object's dialog, or one of
// its cels' dialogs.
struct PopupChoice {
    DollObject* object = nullptr;
    Cel* cel = nullptr; // none: the object itself
};

struct CommentPopup {
    PopupMenu menu;
    bool raw = false;         // the object item and the cels with raw comments
    std::string comment_text; // formatted comments for the mascot (raw bytes, <= 1023)
    // Raw form: what each choosing item opens; an item's command is its index here plus 1
    // (0 chooses nothing).
    std::vector<PopupChoice> choices;
    // The choice of a popup's outcome, or none.
    const PopupChoice* chosen(const PopupOutcome& out) const {
        return out.command >= 1 && static_cast<size_t>(out.command) <= choices.size()
                   ? &choices[static_cast<size_t>(out.command) - 1]
                   : nullptr;
    }
};

// The popup for a right click on cel `hit`: with `raw` (RawComment or edit mode) the object
// item, a separator and each of the object's cels in the current set with its raw comment
// (grayed when unmapped, checked for `hit`); otherwise each line of each such cel's
// formatted comment, with the text for the mascot. Empty for none. Cannot fail.
CommentPopup build_comment_popup(const Stage& st, Cel* hit, bool raw);

// The right button's release at view point (x, y): in select mode the Edit menu; in edit mode
// with the left button held the held cel is restacked; otherwise the clicked object's popup
// (or its comments handed to a desktop mascot), a property dialog for what was chosen in edit
// mode, and the end of any drag.
void comment_popup_release(Stage& st, int32_t x, int32_t y, bool left_held);

} // namespace tolven
