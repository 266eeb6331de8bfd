// The toolbar's 16 x 16 images, drawn by the program: Open, Save and the set digits 0-9.
#pragma once

#include <QIcon>

namespace tolven::shell {

// An open folder.
QIcon open_icon();
// A floppy disk.
QIcon save_icon();
// The digit of set n (0-9) on a small card.
QIcon set_icon(int n);

} // namespace tolven::shell
