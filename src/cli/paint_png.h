// Writing what the view paints as a PNG file (tolven-cli render and play).
#pragma once

#include <string>

#include "render/scaled_paint.h"

namespace tolven {
struct Scene;
}

namespace tolven::cli {

// Paints the scene's offscreen image through `plan` with the program's own scaler, as the view
// does, and writes the result as red-green-blue PNG rows to `path`. False, with the reason in
// `error`, when the picture cannot be painted or written.
bool write_painted_png(const Scene& s, const std::string& path, const PaintPlan& plan,
                       std::string& error);

} // namespace tolven::cli
