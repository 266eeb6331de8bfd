// The view: the child window that shows the doll. It paints from the core's offscreen image
// (8-bit through its colour table, 24-bit directly) at the current zoom and passes keys to the
// frame. Its scroll bars follow the core's (scroll.h): the core lays them out on every resize,
// their actions become the core's scroll requests, and what the core sets they show.
#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <functional>

#include "platform/host.h"

class QPainter;

namespace tolven {
struct EditState;
struct Scene;
struct Stage;
} // namespace tolven

namespace tolven::shell {

struct ShellState;

// The view of one stage (the frame's), which must outlive it, as the viewer's state `shell`
// says (a doll loaded, full-screen mode, self stretch).
class ViewWidget : public QAbstractScrollArea {
  public:
    ViewWidget(Stage& stage, const ShellState& shell, QWidget* parent = nullptr);

    // Keys the view does not use itself go here (the frame's keyboard routing).
    std::function<bool(QKeyEvent*)> key_handler;
    // Released keys go here (the doll's "keyrelease").
    std::function<void(QKeyEvent*)> key_release_handler;
    // Called after every paint with the painted region's bounding box (first-paint timing).
    std::function<void()> painted;
    // Called once a resize of the view is over and the sizing rule had its turn: the frame
    // renews its maximum size for the view's new sides.
    std::function<void()> resized;
    // Edit mode's state, whose rectangles are painted over the picture; none: no rectangles.
    const EditState* edit = nullptr;

    // The playfield's size in window pixels at the current zoom.
    QSize content_size() const;
    // As a size message would: when the view's whole area (bars included) is not the size
    // the core's bars were laid out for, the core lays them out again (layout_scrollbars:
    // pages, ranges from the viewport, the pending zoom corrections, the view state's scroll
    // offsets) and the Qt bars follow. Cannot fail.
    void layout_scrollbars();
    // The Qt bars take the core's records: range min .. scroll_bar_last, page, position, shown
    // when scroll_bar_shown. Called whenever the core changes them. Cannot fail.
    void sync_bars();
    // Tells the core the bars' sizes and the full-view mode. Cannot fail.
    void report_system_values();
    // Scrolls so that window pixel (x, y) of the content is at the top-left, as far as the
    // core's bars allow (a thumb request on each axis that differs). Cannot fail.
    void scroll_to(int32_t x, int32_t y);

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
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

  private:
    void paint_rect(QPainter& p, const QRect& r);
    // The core's layout for the area's size now, whatever size it had before.
    void relayout();
    // A Qt bar's action (line, page, thumb) as the core's scroll request.
    void bar_action(bool vertical, int action);
    // A Qt bar's value that the core did not set (the platform's own handling).
    void bar_value(bool vertical, int value);
    // After the user resized the frame: pulls it back by the core's sizing rule.
    void limit_user_resize();
    Stage& st_;
    const ShellState& shell_;
    QColor background_;
    bool syncing_ = false;    // the bars are being set from the core's records
    bool laying_out_ = false; // inside layout_scrollbars
    QRect last_frame_;        // the frame's geometry at the last resize seen
    bool centred_ = false;
    QPoint origin_;
};

// The scene's offscreen image as a QImage over its memory (8-bit with the current colour
// table, 24-bit blue-green-red), or a null image when none exists.
QImage offscreen_qimage(const Scene& s);

// The colour table of the 8-bit image: the display colours' 256 entries.
QList<QRgb> offscreen_color_table(const Scene& s);

} // namespace tolven::shell
