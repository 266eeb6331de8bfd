#include "shell/view_widget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

#include "model/doll.h"
#include "render/gamma.h"
#include "render/offscreen.h"
#include "render/palette.h"
#include "render/pointer.h"
#include "render/scaled_paint.h"
#include "render/scroll.h"
#include "render/view_state.h"
#include "shell/pointer_bridge.h"
#include "shell/shell_state.h"

namespace tolven::shell {

QList<QRgb> offscreen_color_table() {
    QList<QRgb> table(kColors);
    for (int i = 0; i < kColors; ++i) {
        const Rgbx& c = logical_palette.entries[i];
        table[i] = qRgb(c.r, c.g, c.b);
    }
    return table;
}

QImage offscreen_qimage() {
    const Offscreen& o = offscreen;
    if (!o.first_row) return {};
    QImage::Format f = o.depth == 24 ? QImage::Format_BGR888 : QImage::Format_Indexed8;
    QImage img;
    if (!o.bottom_up) {
        img = QImage(o.first_row, o.width, o.height, o.stride, f);
    } else {
        // Rows lie bottom to top in memory: the lowest address holds the last row.
        const uint8_t* low = o.first_row + static_cast<ptrdiff_t>(o.height - 1) * o.pitch;
        img = QImage(low, o.width, o.height, o.stride, f).mirrored(false, true);
    }
    if (o.depth == 8) img.setColorTable(offscreen_color_table());
    return img;
}

ViewWidget::ViewWidget(QWidget* parent) : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAttribute(Qt::WA_NoSystemBackground);
    viewport()->setMouseTracking(true);
    background_ = palette().color(QPalette::Base);
}

QSize ViewWidget::content_size() const {
    int64_t w = int64_t(doll.map_width) * view.zoom / 4;
    int64_t h = int64_t(doll.map_height) * view.zoom / 4;
    return QSize(static_cast<int>(std::min<int64_t>(w, 1 << 24)),
                 static_cast<int>(std::min<int64_t>(h, 1 << 24)));
}

void ViewWidget::sync_scroll_state() {
    view.scroll_x = horizontalScrollBar()->value();
    view.scroll_y = verticalScrollBar()->value();
    view.scroll_image_x = static_cast<int32_t>(int64_t(view.scroll_x) * 4 / view.zoom);
    view.scroll_image_y = static_cast<int32_t>(int64_t(view.scroll_y) * 4 / view.zoom);
    view.client_width = viewport()->width();
    view.client_height = viewport()->height();
    // The core's scrolling (panning, auto-scroll, wheels) works on its own bar records, in
    // scroll units: window pixels from 100 % on, image pixels below. They mirror these bars;
    // what the core scrolls comes back through the host's scroll_view.
    const int64_t z = view.zoom ? view.zoom : 4;
    auto units = [z](int64_t w) {
        return static_cast<int32_t>(std::clamp<int64_t>(z >= 4 ? w : w * 4 / z, 0, INT32_MAX));
    };
    QSize c = content_size();
    scroll_state.h = ScrollBar{0, std::max(0, units(c.width()) - 1), units(view.client_width),
                               units(view.scroll_x)};
    scroll_state.v = ScrollBar{0, std::max(0, units(c.height()) - 1), units(view.client_height),
                               units(view.scroll_y)};
    scroll_state.vbar_width = verticalScrollBar()->sizeHint().width();
    scroll_state.hbar_height = horizontalScrollBar()->sizeHint().height();
}

void ViewWidget::wheelEvent(QWheelEvent* e) {
    uint32_t keys = 0;
    if (e->modifiers() & Qt::ShiftModifier) keys |= kKeyShift;
    if (e->modifiers() & Qt::ControlModifier) keys |= kKeyControl;
    if (e->buttons() & Qt::LeftButton) keys |= kKeyLButton;
    const QPoint d = e->angleDelta();
    bool taken = d.y() != 0 ? wheel_vertical(d.y(), keys) : wheel_horizontal(d.x(), keys);
    if (taken && shell.doll_loaded)
        e->accept();
    else
        QAbstractScrollArea::wheelEvent(e);
}

void ViewWidget::layout_scrollbars() {
    QSize c = content_size();
    // Which scroll bars the content needs, judged on the whole area: a bar shown for an
    // earlier, smaller size must not keep itself alive.
    QSize full = maximumViewportSize();
    int bar_w = verticalScrollBar()->sizeHint().width();
    int bar_h = horizontalScrollBar()->sizeHint().height();
    bool need_h = c.width() > full.width(), need_v = c.height() > full.height();
    if (need_h && !need_v) need_v = c.height() > full.height() - bar_h;
    if (need_v && !need_h) need_h = c.width() > full.width() - bar_w;
    QSize v(full.width() - (need_v ? bar_w : 0), full.height() - (need_h ? bar_h : 0));
    int sx = horizontalScrollBar()->value(), sy = verticalScrollBar()->value();
    if (view.set_positions) {
        sx += view.pending_dx;
        sy += view.pending_dy;
        view.set_positions = false;
        view.pending_dx = view.pending_dy = 0;
    }
    horizontalScrollBar()->setRange(0, std::max(0, c.width() - v.width()));
    horizontalScrollBar()->setPageStep(std::max(1, v.width()));
    horizontalScrollBar()->setSingleStep(std::max(1, int(view.zoom / 4)) * 8);
    verticalScrollBar()->setRange(0, std::max(0, c.height() - v.height()));
    verticalScrollBar()->setPageStep(std::max(1, v.height()));
    verticalScrollBar()->setSingleStep(std::max(1, int(view.zoom / 4)) * 8);
    horizontalScrollBar()->setValue(sx);
    verticalScrollBar()->setValue(sy);
    origin_ = centred_ ? QPoint(std::max(0, (v.width() - c.width()) / 2),
                                std::max(0, (v.height() - c.height()) / 2))
                       : QPoint();
    sync_scroll_state();
}

void ViewWidget::set_centred(bool on) {
    centred_ = on;
    layout_scrollbars();
    viewport()->update();
}

void ViewWidget::scroll_to(int32_t x, int32_t y) {
    horizontalScrollBar()->setValue(x);
    verticalScrollBar()->setValue(y);
    sync_scroll_state();
}

void ViewWidget::scroll_by_image(int32_t dx, int32_t dy) {
    int64_t z = view.zoom;
    scroll_to(static_cast<int32_t>(horizontalScrollBar()->value() + dx * z / 4),
              static_cast<int32_t>(verticalScrollBar()->value() + dy * z / 4));
}

void ViewWidget::invalidate(const Rect& r) {
    if (r.empty()) return;
    viewport()->update(
        QRect(r.left, r.top, r.right - r.left, r.bottom - r.top).translated(origin_));
}

void ViewWidget::paint_now() {
    viewport()->repaint();
}

void ViewWidget::set_background(QColor c) {
    background_ = c;
    viewport()->update();
}

void ViewWidget::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    layout_scrollbars();
}

void ViewWidget::scrollContentsBy(int, int) {
    sync_scroll_state();
    viewport()->update();
}

void ViewWidget::keyPressEvent(QKeyEvent* e) {
    if (key_handler && key_handler(e)) {
        e->accept(); // taken: the frame must not route it a second time
        return;
    }
    QAbstractScrollArea::keyPressEvent(e);
}

// Mouse events in the view's client pixels (the playfield's window pixels when centred).
void ViewWidget::mousePressEvent(QMouseEvent* e) {
    QPoint p = e->position().toPoint() - origin_;
    if (!shell.doll_loaded) return;
    if (e->button() == Qt::LeftButton)
        View_OnLButtonDown(p.x(), p.y(), pointer_keys(e));
    else if (e->button() == Qt::RightButton)
        View_OnRButtonDown(p.x(), p.y());
}

void ViewWidget::mouseMoveEvent(QMouseEvent* e) {
    QPoint p = e->position().toPoint() - origin_;
    if (shell.doll_loaded) View_OnMouseMove(p.x(), p.y(), pointer_keys(e));
}

void ViewWidget::mouseReleaseEvent(QMouseEvent* e) {
    QPoint p = e->position().toPoint() - origin_;
    if (!shell.doll_loaded) return;
    if (e->button() == Qt::LeftButton)
        View_OnLButtonUp();
    else if (e->button() == Qt::RightButton)
        View_OnRButtonUp(p.x(), p.y(), pointer_keys(e));
}

void ViewWidget::paintEvent(QPaintEvent* e) {
    QPainter p(viewport());
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.translate(origin_);
    for (const QRect& r : e->region()) paint_rect(p, r.translated(-origin_));
    p.end();
    if (painted) painted();
}

void ViewWidget::paint_rect(QPainter& p, const QRect& pr) {
    QImage img = offscreen_qimage();
    if (img.isNull()) {
        p.fillRect(pr, background_);
        return;
    }
    const uint32_t z = view.zoom;
    QRect content(-view.scroll_x, -view.scroll_y, content_size().width(), content_size().height());
    // Outside the playfield: the background.
    QRegion outside = QRegion(pr) - QRegion(content);
    for (const QRect& r : outside) p.fillRect(r, background_);
    QRect r = pr & content;
    if (r.isEmpty()) return;

    if (z == 4 && !gamma_on) {
        // 100 %: one block copy of the dirty rectangle.
        p.drawImage(r.topLeft(), img,
                    QRect(view.scroll_image_x + r.left(), view.scroll_image_y + r.top(), r.width(),
                          r.height()));
        return;
    }
    Rect wr{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    PaintPlan plan = paint_plan(wr, z, view.scroll_x, view.scroll_y, offscreen.width,
                                offscreen.height, offscreen.depth, true);
    if (plan.empty()) return;
    if (!shell.settings.self_stretch && !gamma_on) {
        // The platform's stretch: QPainter scaling without smoothing.
        p.drawImage(QRect(plan.dst_x, plan.dst_y, plan.dw, plan.dh), img,
                    QRect(plan.ix0, plan.iy0, plan.w, plan.h));
        return;
    }
    std::vector<uint8_t> block;
    if (!paint_scaled_block(offscreen, plan, block)) return; // next paint tries again
    QImage::Format f = offscreen.depth == 24 ? QImage::Format_BGR888 : QImage::Format_Indexed8;
    QImage b(block.data(), plan.dw, plan.dh, plan.row_bytes, f);
    if (offscreen.depth == 8) b.setColorTable(img.colorTable());
    p.drawImage(QPoint(plan.dst_x, plan.dst_y), b);
}

QImage ViewWidget::grab_content() {
    return viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace tolven::shell
