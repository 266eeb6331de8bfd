#include "shell/rect_image.h"

#include "render/rect_picture.h"

namespace tolven::shell {

QImage rect_image(const Scene& s, const Rect& r) {
    const std::vector<uint8_t> bmp = rect_bmp(s, r);
    QImage img;
    if (bmp.empty() || !img.loadFromData(bmp.data(), static_cast<int>(bmp.size()), "BMP"))
        return {};
    return img;
}

} // namespace tolven::shell
