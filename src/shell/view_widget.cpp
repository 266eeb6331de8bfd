#include "shell/view_widget.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>

#include "model/doll.h"
#include "play/scroll.h"
#include "play/stage.h"
#include "render/scaled_paint.h"
#include "shell/edit_commands.h"
#include "shell/frame_sizing.h"
#include "shell/pointer_bridge.h"
#include "shell/shell_state.h"

namespace tolven::shell {

QList<QRgb> offscreen_color_table(const Scene& s) {
    QList<QRgb> table(kColors);
    for (int i = 0; i < kColors; ++i) {
        const Rgbx& c = s.display_colors.entries[i];
        table[i] = qRgb(c.r, c.g, c.b);
    }
    return table;
}

QImage offscreen_qimage(const Scene& s) {
    const Offscreen& o = s.offscreen;
    if (!o.first_row) return {};
    QImage::Format f = o.depth == 24 ? QImage::Format_BGR888 : QImage::Format_Indexed8;
    QImage img(o.first_row, o.width, o.height, o.stride, f);
    if (o.depth == 8) img.setColorTable(offscreen_color_table(s));
    return img;
}

ViewWidget::ViewWidget(Stage& stage, const ShellState& shell, QWidget* parent)
    : QAbstractScrollArea(parent), st_(stage), shell_(shell) {
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAttribute(Qt::WA_NoSystemBackground);
    viewport()->setMouseTracking(true);
    background_ = palette().color(QPalette::Base);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (bool vertical : {false, true}) {
        QScrollBar* bar = vertical ? verticalScrollBar() : horizontalScrollBar();
        connect(bar, &QAbstractSlider::actionTriggered, this,
                [this, vertical](int action) { bar_action(vertical, action); });
        connect(bar, &QAbstractSlider::valueChanged, this,
                [this, vertical](int value) { bar_value(vertical, value); });
    }
    report_system_values();
}

QSize ViewWidget::content_size() const {
    int64_t w = int64_t(st_.doll.map_width) * st_.view.zoom / 4;
    int64_t h = int64_t(st_.doll.map_height) * st_.view.zoom / 4;
    return QSize(static_cast<int>(std::min<int64_t>(w, 1 << 24)),
                 static_cast<int>(std::min<int64_t>(h, 1 << 24)));
}

void ViewWidget::report_system_values() {
    // The view's own area stands for the frame's client area: the toolbar and the status
    // bar lie outside it.
    st_.scroll.vbar_width = verticalScrollBar()->sizeHint().width();
    st_.scroll.hbar_height = horizontalScrollBar()->sizeHint().height();
    st_.scroll.toolbar_height = 0;
    st_.scroll.status_height = 0;
    st_.scroll.full_view = shell_.full_screen;
    if (QApplication* a = qobject_cast<QApplication*>(QCoreApplication::instance()))
        st_.scroll.wheel_lines = st_.scroll.wheel_chars = a->wheelScrollLines();
}

void ViewWidget::sync_bars() {
    const bool was = syncing_;
    syncing_ = true;
    const int32_t line = 16 * std::max<int32_t>(st_.view.zoom_factor, 1);
    for (bool vertical : {false, true}) {
        const ScrollBar& b = vertical ? st_.scroll.v : st_.scroll.h;
        QScrollBar* bar = vertical ? verticalScrollBar() : horizontalScrollBar();
        bar->setRange(b.min, scroll_bar_last(b));
        bar->setPageStep(std::max(b.page, 0));
        bar->setSingleStep(line);
        bar->setValue(b.pos);
        const Qt::ScrollBarPolicy p =
            scroll_bar_shown(b) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
        if (vertical && verticalScrollBarPolicy() != p) setVerticalScrollBarPolicy(p);
        if (!vertical && horizontalScrollBarPolicy() != p) setHorizontalScrollBarPolicy(p);
    }
    // Full-screen mode centres the viewport's picture where the view is larger.
    const ViewState& view = st_.view;
    const int64_t z = view.zoom ? view.zoom : 4;
    const int64_t cw = (int64_t(st_.viewport.right) - st_.viewport.left) * z / 4;
    const int64_t ch = (int64_t(st_.viewport.bottom) - st_.viewport.top) * z / 4;
    origin_ = centred_
                  ? QPoint(static_cast<int>(std::max<int64_t>(0, (view.client_width - cw) / 2)),
                           static_cast<int>(std::max<int64_t>(0, (view.client_height - ch) / 2)))
                  : QPoint();
    syncing_ = was;
}

void ViewWidget::bar_action(bool vertical, int action) {
    if (syncing_) return;
    QScrollBar* bar = vertical ? verticalScrollBar() : horizontalScrollBar();
    int32_t request = -1;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        request = kScrollLineDown;
        break;
    case QAbstractSlider::SliderSingleStepSub:
        request = kScrollLineUp;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        request = kScrollPageDown;
        break;
    case QAbstractSlider::SliderPageStepSub:
        request = kScrollPageUp;
        break;
    case QAbstractSlider::SliderMove:
        request = kScrollThumbTrack;
        break;
    case QAbstractSlider::SliderToMinimum:
        request = kScrollTop;
        break;
    case QAbstractSlider::SliderToMaximum:
        request = kScrollBottom;
        break;
    default:
        return;
    }
    if (shell_.doll_loaded) scroll_request(st_, vertical, request, bar->sliderPosition());
    // The bar ends where the core put it, whatever the action would have made of it.
    const ScrollBar& b = vertical ? st_.scroll.v : st_.scroll.h;
    syncing_ = true;
    bar->setSliderPosition(b.pos);
    syncing_ = false;
}

void ViewWidget::bar_value(bool vertical, int value) {
    if (syncing_) return;
    const ScrollBar& b = vertical ? st_.scroll.v : st_.scroll.h;
    if (value == b.pos) return;
    if (shell_.doll_loaded) scroll_request(st_, vertical, kScrollThumbTrack, value);
    sync_bars();
}

void ViewWidget::wheelEvent(QWheelEvent* e) {
    if (!shell_.doll_loaded) {
        e->accept();
        return;
    }
    if (bridge_wheel(st_, *e))
        e->accept();
    else
        QAbstractScrollArea::wheelEvent(e); // the bars' own handling, back through bar_action
}

void ViewWidget::relayout() {
    if (laying_out_) return;
    laying_out_ = true;
    report_system_values();
    tolven::layout_scrollbars(st_, width(), height(), false);
    sync_bars();
    laying_out_ = false;
}

void ViewWidget::layout_scrollbars() {
    if (width() != st_.scroll.frame_width || height() != st_.scroll.frame_height) relayout();
}

void ViewWidget::set_centred(bool on) {
    centred_ = on;
    relayout();
    viewport()->update();
}

void ViewWidget::scroll_to(int32_t x, int32_t y) {
    // Window pixels to scroll units: image pixels below 100 %.
    const ViewState& view = st_.view;
    const int64_t z = view.zoom ? view.zoom : 4;
    auto units = [z](int32_t w) {
        return static_cast<int32_t>(
            z >= 4 ? w : std::clamp<int64_t>(int64_t(w) * 4 / z, INT32_MIN, INT32_MAX));
    };
    if (x != view.scroll_x) scroll_request(st_, false, kScrollThumbTrack, units(x));
    if (y != view.scroll_y) scroll_request(st_, true, kScrollThumbTrack, units(y));
    sync_bars();
}

void ViewWidget::invalidate(const Rect& r) {
    if (r.empty()) return;
    viewport()->update(
        QRect(r.left, r.top, r.right - r.left, r.bottom - r.top).translated(origin_));
}

void ViewWidget::paint_now() {
    // Every invalidated area is already queued (invalidate); the window system joins them
    // and paints them in its next frame. Painting the viewport here, at once, would paint it
    // whole after every event.
}

void ViewWidget::set_background(QColor c) {
    background_ = c;
    viewport()->update();
}

bool ViewWidget::event(QEvent* e) {
    const bool r = QAbstractScrollArea::event(e);
    // The view's whole area (bars included) changed size: the core lays the bars out, and a
    // size the user gave the frame is held to the sizing rule.
    if (e->type() == QEvent::Resize && !laying_out_) {
        relayout();
        limit_user_resize();
    }
    return r;
}

void ViewWidget::limit_user_resize() {
    QWidget* frame = window();
    const QRect now = frame->geometry();
    const QRect before = last_frame_.isValid() ? last_frame_ : now;
    last_frame_ = now;
    if (shell_.full_screen || frame->isFullScreen() || !shell_.doll_loaded) return;
    const QRect want = frame_geometry_limited(st_, before, now, size(), menu_row_width(frame));
    // Not from inside the frame's own layout: once this resize is over.
    QPointer<ViewWidget> self(this);
    QTimer::singleShot(0, this, [self, want, cut = want != now] {
        if (!self) return;
        QWidget* f = self->window();
        if (cut && f->geometry() != want) f->setGeometry(want);
        if (self->resized) self->resized();
    });
}

void ViewWidget::scrollContentsBy(int, int) {
    // The core moved the content (its scroll_view and invalidation): only repaint.
    viewport()->update();
}

void ViewWidget::keyPressEvent(QKeyEvent* e) {
    if (key_handler && key_handler(e)) {
        e->accept(); // taken: the frame must not route it a second time
        return;
    }
    QAbstractScrollArea::keyPressEvent(e);
}

void ViewWidget::keyReleaseEvent(QKeyEvent* e) {
    if (key_release_handler) key_release_handler(e);
    QAbstractScrollArea::keyReleaseEvent(e);
}

// Mouse events in the view's client pixels (the playfield's window pixels when centred).
void ViewWidget::mousePressEvent(QMouseEvent* e) {
    QPoint p = e->position().toPoint() - origin_;
    if (shell_.doll_loaded) bridge_press(st_, *e, p);
}

void ViewWidget::mouseMoveEvent(QMouseEvent* e) {
    QPoint p = e->position().toPoint() - origin_;
    if (shell_.doll_loaded) bridge_move(st_, *e, p);
}

void ViewWidget::mouseReleaseEvent(QMouseEvent* e) {
    QPoint p = e->position().toPoint() - origin_;
    if (shell_.doll_loaded) bridge_release(st_, *e, p);
}

void ViewWidget::paintEvent(QPaintEvent* e) {
    QPainter p(viewport());
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.translate(origin_);
    for (const QRect& r : e->region()) paint_rect(p, r.translated(-origin_));
    // The rectangles go over the picture just painted; the paint clips them to its region.
    if (edit && shell_.doll_loaded) paint_edit_rects(p, st_, *edit);
    p.end();
    if (painted) painted();
}

void ViewWidget::paint_rect(QPainter& p, const QRect& pr) {
    QImage img = offscreen_qimage(st_);
    if (img.isNull()) {
        p.fillRect(pr, background_);
        return;
    }
    const ViewState& view = st_.view;
    const Offscreen& offscreen = st_.offscreen;
    const uint32_t z = view.zoom;
    QRect content(-view.scroll_x, -view.scroll_y, content_size().width(), content_size().height());
    // Outside the playfield: the background.
    QRegion outside = QRegion(pr) - QRegion(content);
    for (const QRect& r : outside) p.fillRect(r, background_);
    QRect r = pr & content;
    if (r.isEmpty()) return;

    if (paint_is_block_copy(st_)) {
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
    if (!shell_.settings.self_stretch && !st_.gamma_on) {
        // The platform's stretch: QPainter scaling without smoothing.
        p.drawImage(QRect(plan.dst_x, plan.dst_y, plan.dw, plan.dh), img,
                    QRect(plan.ix0, plan.iy0, plan.w, plan.h));
        return;
    }
    std::vector<uint8_t> block;
    if (!paint_scaled_block(st_, plan, block)) return; // next paint tries again
    QImage::Format f = offscreen.depth == 24 ? QImage::Format_BGR888 : QImage::Format_Indexed8;
    QImage b(block.data(), plan.dw, plan.dh, plan.row_bytes, f);
    if (offscreen.depth == 8) b.setColorTable(img.colorTable());
    p.drawImage(QPoint(plan.dst_x, plan.dst_y), b);
}

QImage ViewWidget::grab_content() {
    return viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace tolven::shell
