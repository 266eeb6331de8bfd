#include "cli/paint_png.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "cli/png_write.h"
#include "render/offscreen.h"
#include "render/palette.h"
#include "render/scene.h"

namespace tolven::cli {

namespace {

// The painted block as red-green-blue rows.
std::vector<uint8_t> block_to_rgb(const Scene& s, const PaintPlan& plan,
                                  const std::vector<uint8_t>& block, int32_t depth) {
    std::vector<uint8_t> rgb(static_cast<size_t>(plan.dw) * plan.dh * 3);
    uint8_t* o = rgb.data();
    for (int32_t y = 0; y < plan.dh; ++y) {
        const uint8_t* r = block.data() + static_cast<size_t>(y) * plan.row_bytes;
        for (int32_t x = 0; x < plan.dw; ++x, o += 3) {
            if (depth == 24) {
                o[0] = r[3 * x + 2];
                o[1] = r[3 * x + 1];
                o[2] = r[3 * x];
            } else {
                const Rgbx& c = s.display_colors.entries[r[x]];
                o[0] = c.r;
                o[1] = c.g;
                o[2] = c.b;
            }
        }
    }
    return rgb;
}

} // namespace

bool write_painted_png(const Scene& s, const std::string& path, const PaintPlan& plan,
                       std::string& error) {
    std::vector<uint8_t> block;
    if (!paint_scaled_block(s, plan, block)) {
        error = "the picture is too large to paint";
        return false;
    }
    std::vector<uint8_t> rgb = block_to_rgb(s, plan, block, s.offscreen.depth);
    return png_write(path, plan.dw, plan.dh, 3, rgb.data(), static_cast<size_t>(plan.dw) * 3,
                     error);
}

} // namespace tolven::cli
