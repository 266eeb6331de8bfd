// What pointer interaction and scrolling ask of the window that shows the doll, beyond the
// host record: pointer capture, moving the screen pointer, the popup menu, the scroll bars and
// the hand-offs to edit mode. The viewer installs these; without one the core does without
// (no capture, no pointer warp, no popup, nothing mirrored).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/doll.h"
#include "platform/host.h"

namespace tolven {

// One item of a popup menu. Texts are UTF-8, with '&' marking a mnemonic ("&&" is a '&').
struct PopupItem {
    std::string text;
    int32_t command = 0; // 0 for an item that chooses nothing
    bool separator = false;
    bool grayed = false;
    bool checked = false;
};

struct PopupMenu {
    std::vector<PopupItem> items;
};

// What showing a popup gave: the chosen command (0 for none) and whether the menu could be
// destroyed afterwards.
struct PopupOutcome {
    int32_t command = 0;
    bool destroyed = true;
};

// Phases of the select-mode rectangle handed to edit mode.
enum SelectPhase : int32_t { kSelectDown = 0, kSelectMove = 1 };

struct ViewHooks {
    // Captures the pointer for the view (on) or releases it (off).
    void (*capture)(bool on) = nullptr;
    // Moves the screen pointer by (dx, dy) window pixels (auto-scroll keeps it on the object).
    void (*move_pointer)(int32_t dx, int32_t dy) = nullptr;
    // Shows the menu at client point (x, y), tracks it and destroys it.
    PopupOutcome (*popup)(const PopupMenu& menu, int32_t x, int32_t y) = nullptr;
    // The scroll bars of scroll_state changed (range, page, position or visibility).
    void (*bars_changed)() = nullptr;
    // Gives the view window this rectangle of the frame's client area.
    void (*place_view)(const Rect& r) = nullptr;
    // The zoom changed by Ctrl and the wheel: menu states and the frame's size (default: the
    // frame is fitted to the viewport).
    void (*zoom_changed)() = nullptr;
    // Edit mode (all optional): the selection rectangle in select mode, the highlighted cel
    // (none clears it), the Edit menu as a popup, and the property dialogs (command 20000:
    // the object's, 20001 on: the chosen cel's).
    void (*select_point)(int32_t phase, int32_t x, int32_t y) = nullptr;
    void (*highlight)(Cel* cel) = nullptr;
    void (*edit_menu)(int32_t x, int32_t y) = nullptr;
    void (*properties)(int32_t command, DollObject* obj, Cel* cel) = nullptr;
};

extern ViewHooks view_hooks;

} // namespace tolven
