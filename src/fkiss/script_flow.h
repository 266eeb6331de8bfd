// Running an action list with the later levels' control flow: conditional blocks, labels
// called with "gosub" and "goto", "exitevent", and the bounds that keep a script from
// hanging the program (kMaxEventActions actions per outermost run, gosubs kMaxGosubDepth
// deep; beyond either the run stops with a warning naming the line, and the doll plays on).
#pragma once

#include <cstdint>
#include <vector>

#include "model/doll.h"
#include "platform/host.h"

namespace tolven {

struct ScriptScene;

// Carries out `actions` in order, following blocks and labels, adding changed areas to
// `pending`. Cannot fail.
void run_script(ScriptScene& st, const std::vector<FkissAction>& actions, int32_t redraw,
                Rect* pending);

} // namespace tolven
