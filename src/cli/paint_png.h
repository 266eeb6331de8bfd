// Writing what the view paints as a PNG file (tolven-cli render and play).
#pragma once

#include <string>

#include "render/scaled_paint.h"

namespace tolven::cli {

// Paints the offscreen image through `plan` with the program's own scaler, as the view does,
// and writes the result as red-green-blue PNG rows to `path`. False, with the reason on
// standard error, when the picture cannot be painted or written.
bool write_painted_png(const std::string& path, const PaintPlan& plan);

} // namespace tolven::cli
