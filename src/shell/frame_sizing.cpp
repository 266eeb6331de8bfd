#include "shell/frame_sizing.h"

#include <QMainWindow>
#include <QMenuBar>
#include <algorithm>

#include "play/scroll.h"
#include "play/stage.h"

namespace tolven::shell {

namespace {

// The platform's sizing code of a resize, from the sides that moved.
int32_t edge_of(const QRect& from, const QRect& to) {
    const bool left = to.left() != from.left() && to.right() == from.right();
    const bool top = to.top() != from.top() && to.bottom() == from.bottom();
    if (left && top) return kEdgeTopLeft;
    if (left) return kEdgeBottomLeft;
    if (top) return kEdgeTopRight;
    return kEdgeBottomRight;
}

} // namespace

QRect frame_geometry_limited(const Stage& st, const QRect& old_frame, const QRect& new_frame,
                             QSize view, int min_width) {
    Rect r{0, 0, view.width(), view.height()};
    limit_frame_size(st, edge_of(old_frame, new_frame), r);
    if (r.left == 0 && r.top == 0 && r.right == view.width() && r.bottom == view.height())
        return new_frame;
    // The width given back is at most what the rule takes off; a frame already narrower than
    // its menu bar loses nothing of its width.
    const int cut = (view.width() - (r.right - r.left));
    const int keep = std::clamp(min_width - (new_frame.width() - cut), 0, cut);
    int left = r.left, right = r.right - view.width();
    if (left > 0)
        left = std::max(0, left - keep);
    else
        right = std::min(0, right + keep);
    return new_frame.adjusted(left, r.top, right, r.bottom - view.height());
}

QSize view_size_limit(const Stage& st, QSize view) {
    constexpr int32_t kHuge = 1 << 24;
    Rect wide{0, 0, kHuge, std::max(view.height(), 0)};
    limit_frame_size(st, kEdgeRight, wide);
    Rect tall{0, 0, std::max(view.width(), 0), kHuge};
    limit_frame_size(st, kEdgeBottom, tall);
    return QSize(wide.right - wide.left, tall.bottom - tall.top);
}

int menu_row_width(const QWidget* frame) {
    const auto* window = qobject_cast<const QMainWindow*>(frame);
    const auto* bar = window ? qobject_cast<const QMenuBar*>(window->menuWidget()) : nullptr;
    if (!bar || bar->isHidden()) return 0;
    // The menu bar's size hint lays every menu out in one row, whatever its width now.
    return std::max(0, bar->sizeHint().width());
}

} // namespace tolven::shell
