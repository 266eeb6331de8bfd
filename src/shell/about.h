// The about box: the program's name and version, what it is, and the libraries it is built
// with, with their notices.
#pragma once

#include <QString>

class QWidget;

namespace tolven::shell {

// The about box's text (rich text) in the language of the interface. Cannot fail.
QString about_text();

// Shows the about box over `owner`, centred over it and inside the screen. Returns when the
// user closes it.
void about_show(QWidget* owner);

} // namespace tolven::shell
