// The about box: the program's name and version, what it is, and the libraries it is built
// with, with their notices.
#pragma once

#include <QString>

namespace tolven::shell {

class Frame;

// The about box's text (rich text) in English or Japanese. Cannot fail.
QString about_text(bool english);

// Shows the about box over the frame, centred over it and inside the screen, in the language
// of its viewer. Returns when the user closes it.
void about_show(Frame& f);

} // namespace tolven::shell
