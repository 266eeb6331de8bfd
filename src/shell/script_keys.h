// Keys for the doll's scripts: a key the view receives goes to the "keypress" and
// "keyrelease" handlers; a key the viewer uses itself keeps its use unless the doll handles it.
#pragma once

class QKeyEvent;

namespace tolven {
struct Stage;
}

namespace tolven::shell {

// The key as the scripts know it (fkiss/keys.h), or 0 for one they have no name for (and any
// key with Ctrl or Alt, which are the viewer's). Cannot fail.
int script_key_of(const QKeyEvent* e);

// A press or release given to the scripts; true when the doll handles that key, so that the
// viewer leaves it alone. Repeats of a held key raise "keypress" again. Cannot fail.
bool script_key_deliver(Stage& st, const QKeyEvent* e, bool down);

} // namespace tolven::shell
