// The bounds every picture decoder keeps to.
#include <new>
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

bool picture_allocate(DecodedPicture& out, uint64_t bytes, uint8_t fill, PictureProblem& why) {
    out.pixels = {};
    out.hold.release();
    if (bytes > uint64_t(kMaxPictureBytes) || !out.hold.grow(int64_t(bytes))) {
        why = {kErrPictureTooLarge, std::to_string(out.width) + " x " + std::to_string(out.height)};
        return false;
    }
    try {
        out.pixels.assign(size_t(bytes), fill);
    } catch (const std::bad_alloc&) {
        out.hold.release();
        why = {kErrNoMemory, {}};
        return false;
    }
    return true;
}

} // namespace tolven
