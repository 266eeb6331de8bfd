// Cel comments of any bytes, formatted for the right-click popup and collected for the mascot.
#include <cstdint>
#include <string>
#include <string_view>

#include "model/doll.h"
#include "render/comment_format.h"
#include "render/pointer_popup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    for (bool wrap : {false, true}) {
        std::string out = tolven::format_comment(text, wrap);
        if (out.size() > tolven::kCommentTextMax) __builtin_trap();
    }
    // The same bytes as the comments of two cels of one object, shown in the current set.
    using namespace tolven;
    DollObject obj;
    Cel a, b;
    size_t half = size / 2;
    a.comment = std::string(text.substr(0, half));
    b.comment = std::string(text.substr(half));
    a.obj = b.obj = &obj;
    obj.cel = &a;
    a.sib = &b;
    for (int s = 0; s < kSets; ++s) a.sets[s] = b.sets[s] = 1;
    a.name = "a.cel";
    b.name = "b.cel";
    for (bool raw : {false, true}) build_comment_popup(&a, raw);
    return 0;
}
