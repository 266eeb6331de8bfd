// Qt's own texts (the buttons of its dialogs and message boxes, the file dialog) in the
// menus' language.
#pragma once

namespace tolven::shell {

// With Japanese menus, installs Qt's Japanese translations (qtbase_ja from Qt's translations
// folder, Debian's qt6-translations-l10n) into the application; with English ones, none.
// Answers whether Japanese translations are installed now. Needs the QApplication; a missing
// file leaves Qt's English texts.
bool install_qt_translations(bool english);

} // namespace tolven::shell
