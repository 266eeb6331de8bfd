// What follows a successful read when a doll is opened, and what precedes freeing it: the
// parts of opening and closing that run without a window (the viewer and tolven-cli share
// them).
#pragma once

#include "model/doll.h"

namespace tolven {

struct ScriptScene;

// Prepares the doll just read for showing, in this order: the viewport becomes the whole
// playfield, the view depth (`rgb_view`, `map_stride`) follows what the doll needs; for a
// fresh load the lowest used set becomes current; for a fresh
// load "initialize" and "version" (3) run behind the closed render gate; the display surface
// is made, the view fitted and the whole picture composited and painted; for a fresh load
// "begin" and then "set" (with the set on show) follow. Cannot fail.
void doll_start(ScriptScene& st, bool fresh);

// Before the doll is freed: raises "end", discards every waiting alarm (free_alarms), stops
// the music and lets the sounds "end" started play to their end (sound_close).
// After doll_free the caller empties the drag histories (move_history_clear_all). Cannot fail.
void doll_stop(ScriptScene& st);

} // namespace tolven
