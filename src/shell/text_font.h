// The face of the viewer's text windows (messages, documents): fixed pitch, with the Japanese
// characters, 16 pixels at 96 pixels per inch.
#pragma once

#include <QFont>

class QWidget;

namespace tolven::shell {

// The font for a text window shown on `w`'s screen. Cannot fail (falls back to the system's
// fixed-pitch face).
QFont text_window_font(const QWidget* w);

} // namespace tolven::shell
