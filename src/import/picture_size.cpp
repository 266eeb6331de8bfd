// The bounds every picture decoder keeps to.
#include <string>

#include "import/decoded.h"
#include "model/messages.h"

namespace tolven {

bool picture_size_ok(int64_t width, int64_t height, int pixel_bytes, PictureProblem& why) {
    if (width < 1 || height < 1) {
        why = {kErrPictureFormat, std::to_string(width) + " x " + std::to_string(height)};
        return false;
    }
    if (width > kMaxPictureSide || height > kMaxPictureSide ||
        width * height * pixel_bytes > kMaxPictureBytes) {
        why = {kErrPictureTooLarge, std::to_string(width) + " x " + std::to_string(height)};
        return false;
    }
    return true;
}

} // namespace tolven
