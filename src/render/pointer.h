// Pointer interaction: the view's mouse messages turned into doll play. Pressing a cel raises
// "press" and "release", catching an object "fixcatch" and "catch", letting go "fixdrop" and
// "drop"; fixed objects give a little and loosen on each pull (pesi); bodies drag the objects
// on them with Shift; empty space pans the view; a drag past the window's edge scrolls it.
//
// The viewer only converts its events: client pixels of the view and the key flags below.
#pragma once

#include <cstdint>

#include "model/doll.h"
#include "platform/host.h"

namespace tolven {

// Key flags as delivered with pointer messages.
enum PointerKeys : uint32_t {
    kKeyLButton = 1,
    kKeyRButton = 2,
    kKeyShift = 4,
    kKeyControl = 8,
};

struct Point {
    int32_t x = 0, y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// The one drag of the process.
struct DragState {
    bool button_down = false;      // the left button went down in the view, drag not over
    DollObject* cur_obj = nullptr; // the object under the pressed button
    Cel* catched_cell = nullptr;   // the cel the object is held by; none when not caught
    Cel* pressed_cel = nullptr;    // the cel pressed; gets "release"
    Point start;                   // the caught object's position when it was caught
    Point catch_point;             // the pointer (playfield pixels) when caught
    Point last_point;              // where the next step is measured from
    bool drag_moved = false;       // the caught object received a pointer move
    bool group_drag = false;       // the drag began on a body with Shift held
    int32_t bounds_lo_x = 0, bounds_lo_y = 0; // limits of the dragged object's origin
    int32_t bounds_hi_x = 0, bounds_hi_y = 0;
    DollObject* followers = nullptr; // linked through follow_next
};

extern DragState drag;

// The View menu's toggles (stored by the settings) and the mode of command 113.
struct PointerSettings {
    bool allow_out_of_border = false; // 167
    bool auto_scroll = true;          // 151
    bool auto_adjust = true;          // 166
    bool raw_comment = false;         // 152
    bool select_mode = false;         // 113, kept by the shell
};

extern PointerSettings pointer_settings;

// Command identifiers handled by pointer_command.
inline constexpr int32_t kCmdUndo = 111;
inline constexpr int32_t kCmdRedo = 112;
inline constexpr int32_t kCmdInitialPosition = 116;
inline constexpr int32_t kCmdAutoScroll = 151;
inline constexpr int32_t kCmdRawComment = 152;
inline constexpr int32_t kCmdAutoAdjust = 166;
inline constexpr int32_t kCmdAllowOutOfBorder = 167;

// Client pixels of the view to playfield pixels at the view's zoom and scroll. Cannot fail.
Point client_to_playfield(int32_t x, int32_t y);

// The handlers of the view's messages; x and y are client pixels, keys PointerKeys.
// None can fail; each tolerates handlers that end the drag from inside an event.
void View_OnLButtonDown(int32_t x, int32_t y, uint32_t keys);
void View_OnMouseMove(int32_t x, int32_t y, uint32_t keys);
// Also when the main window is deactivated and to end any drag.
void View_OnLButtonUp();
void View_OnRButtonDown(int32_t x, int32_t y);
// Shows the clicked object's cel comments (or hands them to a desktop mascot) and ends any
// drag; in edit mode with the left button held, restacks the held cel.
void View_OnRButtonUp(int32_t x, int32_t y, uint32_t keys);

// Escape: the object goes back to where the drag began, then View_OnLButtonUp.
void pointer_cancel();

// Opening a doll: forgets the caught, pressed and current object and the followers.
void pointer_reset();

// Loosens the caught object's fix after a pull beyond its give (only once it has moved);
// at 0 raises "unfix" and the drag goes on, else snaps it back to where the drag began and
// drops it ("fixdrop", "drop"), ending the drag.
void pesi();

// The objects that sit on `body` in the current set with the same offset from it as in a
// loaded set become the follower list (front: the last found); narrows the drag bounds.
void collect_followers(DollObject* body);

// Moves every follower by (dx, dy) in the current set, unchecked and unclamped, adding the
// changed areas to `pending`.
void move_followers(int32_t dx, int32_t dy, Rect* pending);

// With AutoAdjust on: snaps a dropped object to the first loaded position (current set
// first) that is within its size and nearer than where the drag began. Cannot fail.
void auto_adjust(DollObject* obj);

// Undo (111), redo (112), initial position (116) and the toggles 151, 152, 166, 167. False
// for any other command. Undo, redo and initial position are ignored during a drag.
bool pointer_command(int32_t command);

// Whether the toggle's menu item is checked (151, 152, 166, 167); false for others.
bool pointer_command_checked(int32_t command);

// Installs the core's drag and view handling into the FKiSS runtime's hooks: "quit" ends
// the drag, opening a doll forgets it, "windowsize" fits the frame and "viewport" scrolls
// (scroll.h). The viewer may replace single hooks afterwards.
void pointer_install_fkiss_hooks();

} // namespace tolven
