#include "render/gamma.h"

#include <cmath>

#include "render/palette.h"
#include "render/scale.h"
#include "render/view_state.h"

namespace tolven {

uint8_t gamma_table[256];
bool gamma_on = false;

namespace {
bool g_built = false;
}

void gamma_table_build(bool force) {
    if (g_built && !force) return;
    for (int i = 0; i < 256; ++i) {
        if (gamma_on) {
            double v = std::pow(i / 255.0, 0.6896551724137931) * 255.0 + 0.5;
            gamma_table[i] = static_cast<uint8_t>(v);
        } else {
            gamma_table[i] = static_cast<uint8_t>(i);
        }
    }
    g_built = true;
}

bool gamma_table_built() {
    return g_built;
}

bool gamma_toggle() {
    gamma_on = !gamma_on;
    gamma_table_build(true);
    scaler_24_select();
    if (palette_apply_current()) view_invalidate_image();
    return gamma_on;
}

} // namespace tolven
