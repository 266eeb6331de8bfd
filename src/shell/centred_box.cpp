#include "shell/centred_box.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QScreen>
#include <algorithm>

namespace tolven::shell {

namespace {

// Centres every message box as it is shown. A message box works out its size in its own
// show handler, so the filter lets the box handle the event first and moves it afterwards,
// before the window reaches the screen.
class BoxCentring : public QObject {
  public:
    explicit BoxCentring(std::function<QWidget*()> owner) : owner_(std::move(owner)) {}

  protected:
    bool eventFilter(QObject* obj, QEvent* e) override {
        if (e->type() != QEvent::Show || !obj->isWidgetType()) return false;
        auto* box = qobject_cast<QMessageBox*>(obj);
        if (!box || !box->isWindow() || e->spontaneous()) return false;
        static_cast<QObject*>(box)->event(e);
        centre_over_owner(box, owner_ ? owner_() : nullptr);
        return true;
    }

  private:
    std::function<QWidget*()> owner_;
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

void centre_over_owner(QWidget* box, QWidget* fallback) {
    if (!box) return;
    QWidget* owner = box->parentWidget() ? box->parentWidget()->window() : fallback;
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

std::unique_ptr<QObject> box_centring_install(std::function<QWidget*()> owner) {
    if (!qApp) return nullptr;
    auto filter = std::make_unique<BoxCentring>(std::move(owner));
    qApp->installEventFilter(filter.get());
    return filter;
}

} // namespace tolven::shell
