// What the keyboard and the pointer tell the scripts: key presses and releases, and the
// pointer entering and leaving the cels and objects that "mousein" and "mouseout" name.
#pragma once

#include <cstdint>

namespace tolven {

struct ScriptScene;

// Records where the pointer is on the playfield (the mouse queries read it) and runs the
// "mousein" handlers of targets the pointer has entered and the "mouseout" handlers of those
// it has left, since the last call. A doll without such handlers costs two lookups. Cannot fail.
void script_pointer_moved(ScriptScene& st, int32_t x, int32_t y);

// A key (keys.h number) pressed or released: raises "keypress" or "keyrelease". True when the
// doll has a handler for it (a viewer then leaves the key to the doll). Cannot fail.
bool script_key(ScriptScene& st, int32_t key, bool down);

// Whether the doll handles the key when pressed. Cannot fail.
bool script_handles_key(ScriptScene& st, int32_t key);

} // namespace tolven
