#include "render/compositor.h"

#include "platform/host.h"

namespace tolven {

bool render_gate = true;

// FIXME: the compositor is not written yet; only the repaint requests go out.
void render_rect(int32_t, int32_t, int32_t, int32_t) {}
void render_all() {}
void render_all_now() {}

} // namespace tolven
