// Message boxes centred over the window that owns them and kept inside the screen's available
// area, so that a box never opens off screen when its window stands near an edge.
#pragma once

#include <QRect>
#include <functional>
#include <memory>

class QObject;
class QWidget;

namespace tolven::shell {

// Where a box of `box` size goes: centred over `owner` (halves rounded towards zero), then
// moved inside `work`. When the box is larger than `work`, its top-left corner stays inside,
// so that its title bar can still be reached. Cannot fail.
QRect centred_rect(const QRect& owner, const QSize& box, const QRect& work);

// Moves the top-level `box` to centred_rect over its owner's window (its parent's, else
// `fallback`) within the available area of the owner's screen. Does nothing without an owner.
void centre_over_owner(QWidget* box, QWidget* fallback = nullptr);

// From now on, while the answered filter lives, every message box of the application is
// centred so as it is shown; a box without a parent over `owner()` (may answer none). None
// before the application object exists.
std::unique_ptr<QObject> box_centring_install(std::function<QWidget*()> owner);

} // namespace tolven::shell
