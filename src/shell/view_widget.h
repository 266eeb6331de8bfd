// The view: the child window that shows the doll. It paints from the core's offscreen image
// (8-bit through its colour table, 24-bit directly) at the current zoom, keeps the scroll
// offsets of the shared view state, and passes keys to the frame.
#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <functional>

#include "platform/host.h"

class QPainter;

namespace tolven::shell {

class ViewWidget : public QAbstractScrollArea {
  public:
    explicit ViewWidget(QWidget* parent = nullptr);

    // Keys the view does not use itself go here (the frame's keyboard routing).
    std::function<bool(QKeyEvent*)> key_handler;
    // Called after every paint with the painted region's bounding box (first-paint timing).
    std::function<void()> painted;

    // The playfield's size in window pixels at the current zoom.
    QSize content_size() const;
    // Re-reads the content size: scroll-bar ranges and page steps, the pending zoom
    // corrections of the view state, and the view state's scroll offsets. Cannot fail.
    void layout_scrollbars();
    // Scrolls so that window pixel (x, y) of the content is at the top-left. Cannot fail.
    void scroll_to(int32_t x, int32_t y);
    // Scrolls by image pixels, limited to the playfield, without repainting at once.
    void scroll_by_image(int32_t dx, int32_t dy);

    // Window rectangle r needs repainting; paint_now paints what is pending at once.
    void invalidate(const Rect& r);
    void paint_now();

    // What the view shows now, painted as a paint message would (tests and screenshots).
    QImage grab_content();

    // The background outside the playfield and in full-screen mode.
    void set_background(QColor c);

    // Full-screen mode: the playfield is centred where the view is larger than it.
    void set_centred(bool on);
    // Where window pixel (0, 0) of the playfield lies in the view (0, 0 unless centred).
    QPoint origin() const { return origin_; }

  protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

  private:
    void paint_rect(QPainter& p, const QRect& r);
    void sync_scroll_state();
    QColor background_;
    bool centred_ = false;
    QPoint origin_;
};

// The offscreen image as a QImage over its memory (8-bit with the current colour table,
// 24-bit blue-green-red), or a null image when none exists. Bottom-up images are copied.
QImage offscreen_qimage();

// The colour table of the 8-bit image: the logical palette's 256 colours.
QList<QRgb> offscreen_color_table();

} // namespace tolven::shell
