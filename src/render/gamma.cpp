#include "render/gamma.h"

#include <array>
#include <cmath>

#include "render/palette.h"
#include "render/scale.h"
#include "render/scene.h"

namespace tolven {

const uint8_t* gamma_curve() {
    static const std::array<uint8_t, 256> curve = [] {
        std::array<uint8_t, 256> t{};
        for (int i = 0; i < 256; ++i)
            t[i] = static_cast<uint8_t>(std::pow(i / 255.0, 0.6896551724137931) * 255.0 + 0.5);
        return t;
    }();
    return curve.data();
}

void gamma_table_build(Scene& s, bool force) {
    if (s.gamma_built && !force) return;
    const uint8_t* curve = gamma_curve();
    for (int i = 0; i < 256; ++i)
        s.gamma_table[i] = s.gamma_on ? curve[i] : static_cast<uint8_t>(i);
    s.gamma_built = true;
}

bool gamma_toggle(Scene& s) {
    s.gamma_on = !s.gamma_on;
    gamma_table_build(s, true);
    scaler_24_select(s);
    if (palette_apply_current(s)) view_invalidate_image(s);
    return s.gamma_on;
}

} // namespace tolven
