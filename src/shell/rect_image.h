// A playfield rectangle as a picture for Qt: the same bitmap a BMP file of it holds
// (bmp_file_write), decoded, so that the clipboard and a launcher's icon show exactly that.
#pragma once

#include <QImage>

#include "platform/host.h"

namespace tolven {
struct Scene;
}

namespace tolven::shell {

// The picture of `r` clipped to the offscreen image; a null image when nothing is left.
QImage rect_image(const Scene& s, const Rect& r);

} // namespace tolven::shell
