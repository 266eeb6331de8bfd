#include "shell/centred_box.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QScreen>
#include <algorithm>

#include "shell/frame.h"

namespace tolven::shell {

namespace {

// Centres every message box as it is shown. A message box works out its size in its own
// show handler, so the filter lets the box handle the event first and moves it afterwards,
// before the window reaches the screen.
class BoxCentring : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* obj, QEvent* e) override {
        if (e->type() != QEvent::Show || !obj->isWidgetType()) return false;
        auto* box = qobject_cast<QMessageBox*>(obj);
        if (!box || !box->isWindow() || e->spontaneous()) return false;
        static_cast<QObject*>(box)->event(e);
        centre_over_owner(box);
        return true;
    }
};

} // namespace

QRect centred_rect(const QRect& owner, const QSize& box, const QRect& work) {
    int x = owner.left() + (owner.width() - box.width()) / 2;
    int y = owner.top() + (owner.height() - box.height()) / 2;
    x = std::min(x, work.left() + work.width() - box.width());
    y = std::min(y, work.top() + work.height() - box.height());
    x = std::max(x, work.left());
    y = std::max(y, work.top());
    return {QPoint(x, y), box};
}

void centre_over_owner(QWidget* box) {
    if (!box) return;
    QWidget* owner = box->parentWidget() ? box->parentWidget()->window() : main_frame();
    if (!owner || owner == box || !owner->isVisible()) return;
    QScreen* screen = owner->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    // The frame the window manager adds is known only once the box is on screen; before, the
    // box's own size stands for it.
    const QSize size = box->frameGeometry().size().expandedTo(box->size());
    const QRect at = centred_rect(owner->frameGeometry(), size, screen->availableGeometry());
    box->move(at.topLeft());
}

void install_box_centring() {
    static BoxCentring* filter = nullptr;
    if (filter || !qApp) return;
    filter = new BoxCentring(qApp);
    qApp->installEventFilter(filter);
}

} // namespace tolven::shell
