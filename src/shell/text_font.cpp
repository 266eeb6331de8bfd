#include "shell/text_font.h"

#include <QFontDatabase>
#include <QStringList>
#include <QWidget>
#include <algorithm>

namespace tolven::shell {

QFont text_window_font(const QWidget* w) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // A fixed-pitch face that has the Japanese characters comes first; fontconfig's fallback
    // covers what none of them has.
    QStringList faces = {"Noto Sans Mono CJK JP", "IPAGothic", "VL Gothic", "TakaoGothic"};
    faces << font.families();
    font.setFamilies(faces);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    const int dpi = w ? w->logicalDpiY() : 96;
    font.setPixelSize(std::max(8, dpi * 16 / 96));
    return font;
}

} // namespace tolven::shell
