// Cel comments of any bytes, formatted for the right-click popup and collected for the mascot.
#include <cstdint>
#include <string>
#include <string_view>

#include "model/doll.h"
#include "platform/headless_host.h"
#include "play/comment_format.h"
#include "play/pointer_popup.h"
#include "play/stage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    for (bool wrap : {false, true}) {
        std::string out = tolven::format_comment(text, wrap);
        if (out.size() > tolven::kCommentTextMax) __builtin_trap();
    }
    // The same bytes as the comments of two cels of one object of a stage's doll, shown in
    // the current set.
    using namespace tolven;
    HeadlessHost host;
    Stage st(host);
    doll_reset(st.doll);
    Cel tmpl;
    for (int s = 0; s < kSets; ++s) tmpl.sets[s] = 1;
    DollObject obj;
    size_t half = size / 2;
    tmpl.comment = std::string(text.substr(0, half));
    Cel* a = cel_attach(st.doll, cel_create("a.cel", tmpl), obj, false);
    tmpl.comment = std::string(text.substr(half));
    auto b = cel_create(size % 2 ? "A.CEL" : "b.cel", tmpl); // same names: no wrapping
    if (b) cel_attach(st.doll, std::move(b), obj, false);
    for (bool raw : {false, true}) {
        CommentPopup p = build_comment_popup(st, a, raw);
        if (!raw && p.comment_text.size() > 1023) __builtin_trap();
    }
    return 0;
}
