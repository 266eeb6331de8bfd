// Pointer input for tolven-cli play: clicks, drags and right clicks in playfield pixels, run
// in order with the virtual clock's steps through the same handlers the viewer calls.
//
//   --click X,Y               the left button down and up at a point
//   --drag X1,Y1:X2,Y2[:...]  the left button down at the first point, one pointer move per
//                             further point, then up
//   --shift                   Shift held during the next gesture
//   --right X,Y               a right click; prints the popup's lines
//   --move X,Y                the pointer moves to a point without a button ("mousein",
//                             "mouseout")
//   --key KEY                 a key pressed and released ("up", "space", "A", "7" ...)
//   --key-down KEY, --key-up KEY  a key pressed, a key released
//   --ms N                    (with any gesture) a step of N milliseconds of virtual time
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tolven {
struct Stage;
class HeadlessHost;
} // namespace tolven

namespace tolven::cli {

struct PointerStep {
    enum Kind { kClock, kClick, kDrag, kRight, kMove, kKey, kKeyDown, kKeyUp } kind = kClock;
    int32_t key = 0; // kKey, kKeyDown, kKeyUp: the key's number (fkiss/keys.h)
    uint32_t ms = 0; // kClock
    std::vector<std::pair<int32_t, int32_t>> points; // playfield pixels
    bool shift = false;
};

struct PointerScript {
    std::vector<PointerStep> steps;
    bool empty() const { return steps.empty(); }
};

// Takes the pointer options out of `rest` into `script`; when any gesture is given, the
// "--ms" options become clock steps between them too. Leaves `rest` alone without gestures.
// False for a malformed point, an unknown key name or a "--shift" with no gesture after it.
bool play_pointer_parse(std::vector<std::string>& rest, PointerScript& script);

// Runs the steps after the doll was started: the core's drag and view hooks are installed,
// the headless window is fitted to the viewport, clock steps run the virtual clock on from
// `start_ms` (the clock at the start) and "--right" prints each line of the popup to
// standard output. Nothing for an empty script. Cannot fail.
void play_pointer_run(Stage& st, HeadlessHost& host, const PointerScript& script,
                      uint32_t start_ms);

} // namespace tolven::cli
