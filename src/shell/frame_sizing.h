// The frame's sizing rule on Qt geometry: the core's limit_frame_size (scroll.h) applied to a
// resize of the frame, and the largest view sizes it allows, for the frame's maximum size.
#pragma once

#include <QRect>
#include <QSize>

class QWidget;

namespace tolven {
struct Stage;
}

namespace tolven::shell {

// The frame geometry that the stage's sizing rule leaves of a resize from `old_frame` to
// `new_frame` whose view area became `view` (bars included): whatever exceeds the viewport's
// zoomed size is taken off the edge that moved (left or top when only that side moved, else right
// or bottom). The cut leaves the frame at least `min_width` wide (its menu bar's room), or as
// wide as `new_frame` when that is narrower. `new_frame` itself when nothing exceeds. Cannot fail.
QRect frame_geometry_limited(const Stage& st, const QRect& old_frame, const QRect& new_frame,
                             QSize view, int min_width = 0);

// The largest view area (bars included) the sizing rule allows: the width for the current
// height and the height for the current width of `view`. Cannot fail.
QSize view_size_limit(const Stage& st, QSize view);

// The width `frame` (a main window) needs for its menu bar's menus in one row, without the
// extension button that holds what does not fit; 0 when it has no menu bar. Cannot fail.
int menu_row_width(const QWidget* frame);

} // namespace tolven::shell
