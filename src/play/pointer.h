// Pointer interaction: the view's pointer events turned into doll play. Pressing a cel raises
// "press" and "release", catching an object "fixcatch" and "catch", letting go "fixdrop" and
// "drop"; fixed objects give a little and loosen on each pull (pesi); bodies drag the objects
// on them with Shift; empty space pans the view; a drag past the window's edge scrolls it.
//
// The viewer only converts its events: view pixels, the button and the modifiers below.
#pragma once

#include <cstdint>

#include "model/doll.h"
#include "platform/host.h"

namespace tolven {

struct Stage;

enum class PointerButton : uint8_t { kLeft, kRight };

// One pointer event of the view, in view pixels.
struct PointerEvent {
    int32_t x = 0, y = 0;
    PointerButton button = PointerButton::kLeft; // the button pressed or released
    bool left_held = false; // the left button is down (moves, and a right release in edit mode)
    bool shift = false;
    bool control = false;
};

struct Point {
    int32_t x = 0, y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// The drag of a stage.
struct DragState {
    bool button_down = false;      // the left button went down in the view, drag not over
    DollObject* cur_obj = nullptr; // the object under the pressed button
    Cel* caught_cel = nullptr;     // the cel the object is held by; none when not caught
    Cel* pressed_cel = nullptr;    // the cel pressed; gets "release"
    Point start;                   // the caught object's position when it was caught
    Point catch_point;             // the pointer (playfield pixels) when caught
    Point last_point;              // where the next step is measured from
    bool drag_moved = false;       // the caught object received a pointer move
    bool group_drag = false;       // the drag began on a body with Shift held
    int32_t bounds_lo_x = 0, bounds_lo_y = 0; // limits of the dragged object's origin
    int32_t bounds_hi_x = 0, bounds_hi_y = 0;
    DollObject* group_leader = nullptr; // the body whose followers the drag moves
};

// The View menu's toggles (kept by the settings) and select mode.
struct PointerSettings {
    bool allow_out_of_border = false;
    bool auto_scroll = true;
    bool auto_adjust = true;
    bool raw_comment = false;
    bool select_mode = false; // kept by the shell
};

// View pixels to playfield pixels at the view's zoom and scroll. Cannot fail.
Point client_to_playfield(const Stage& st, int32_t x, int32_t y);

// The pointer events of the view. None can fail; each tolerates handlers that end the drag
// from inside an event.
// Left: presses or catches; right: highlights the cel under the pointer (edit mode).
void pointer_press(Stage& st, const PointerEvent& e);
// Drags the caught object, pans, or moves the selection.
void pointer_move(Stage& st, const PointerEvent& e);
// Left: drops and releases. Right: shows the clicked object's cel comments (or hands them to
// a desktop mascot) and ends any drag; in edit mode with the left button held, restacks the
// held cel.
void pointer_release(Stage& st, const PointerEvent& e);
// Ends any drag as a left release does (also when the main window is deactivated).
void pointer_release(Stage& st);

// Escape: the object goes back to where the drag began, then the drag ends.
void pointer_cancel(Stage& st);

// Opening a doll: forgets the caught, pressed and current object and the followers.
void pointer_reset(Stage& st);

// Loosens the caught object's fix after a pull beyond its give (only once it has moved);
// at 0 raises "unfix" and the drag goes on, else snaps it back to where the drag began and
// drops it ("fixdrop", "drop"), ending the drag.
void pesi(Stage& st);

// The objects that sit on `body` in the current set with the same offset from it as in a
// loaded set become the body's followers (in the order found), and the body the drag's group
// leader; narrows the drag bounds.
void collect_followers(Stage& st, DollObject* body);

// Moves every follower of the group leader by (dx, dy) in the current set, the last found first,
// unchecked and unclamped, adding the changed areas to `pending`.
void move_followers(Stage& st, int32_t dx, int32_t dy, Rect* pending);

// With AutoAdjust on: snaps a dropped object to the first loaded position (current set
// first) that is within its size and nearer than where the drag began. Cannot fail.
void auto_adjust(Stage& st, DollObject* obj);

// Undo and redo of the current set's drags, and every object back where the doll placed it
// in the current set. Ignored during a drag.
void undo_drag(Stage& st);
void redo_drag(Stage& st);
void restore_initial_positions(Stage& st);

// The View menu's toggles. Turning "allow out of border" off pulls every object back inside
// the playfield.
void set_auto_scroll(Stage& st, bool on);
void set_raw_comment(Stage& st, bool on);
void set_auto_adjust(Stage& st, bool on);
void set_allow_out_of_border(Stage& st, bool on);

} // namespace tolven
