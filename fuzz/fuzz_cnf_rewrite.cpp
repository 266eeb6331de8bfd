// Configuration text of any shape through read, rewrite, read again and rewrite again: nothing
// may crash, and every line the writer has no reason to regenerate (anything but set lines,
// their continuations and a well-formed size line) must come out with the same bytes, in the
// same order, both times (blank lines aside, see check_kept).
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fkiss/parser.h"
#include "fuzz_doll_files.h"
#include "model/placement.h"
#include "save/cnf_write.h"

namespace {

struct Line {
    std::string_view body, whole;
};

// The physical lines the reader walks (up to the first 0x1A), each with its line end.
std::vector<Line> lines_of(std::string_view t) {
    std::vector<Line> out;
    size_t pos = 0;
    while (pos < t.size() && t[pos] != 0x1A) {
        size_t i = pos;
        while (i < t.size() && t[i] != '\n' && t[i] != '\r' && t[i] != 0x1A) ++i;
        size_t e = i;
        if (e < t.size() && t[e] != 0x1A)
            e += t[e] == '\r' && e + 1 < t.size() && t[e + 1] == '\n' ? 2 : 1;
        out.push_back({t.substr(pos, i - pos), t.substr(pos, e - pos)});
        pos = e;
    }
    return out;
}

// Whether every line of `in` the writer keeps appears in `out` in order with its bytes. The
// last line of a text may gain a line end.
void check_kept(std::string_view in, std::string_view out) {
    std::vector<Line> a = lines_of(in), b = lines_of(out);
    size_t j = 0;
    bool after_set = false;
    for (size_t i = 0; i < a.size(); ++i) {
        char kind = a[i].body.empty() ? '\n' : a[i].body[0];
        if (kind == ' ' && after_set) continue;
        if (kind != ' ') after_set = kind == '$';
        // A blank line of a lone LF after a line ended by a lone CR reads as that line's CR LF
        // when the line between them was a dropped continuation: its byte is still there.
        if (kind == '$' || kind == '(' || kind == '\n') continue;
        bool last = i + 1 == a.size() && a[i].whole.size() == a[i].body.size();
        while (j < b.size() && !(last ? b[j].body == a[i].body : b[j].whole == a[i].whole)) ++j;
        if (j == b.size()) std::abort();
        ++j;
    }
}

std::string rewrite_read(std::string_view text) {
    tolven::Doll doll;
    tolven::storage_push_front(doll, tolven::fuzz::folder().c_str(), tolven::kStorageFolder, 0);
    tolven::fkiss_install(doll);
    if (!tolven::cnf_read(doll, "f.cnf", true, tolven::CnfSource::memory(text))) return {};
    // As the viewer and tolven-cli do once the doll is up: the positions it was shown at,
    // which a save leaves as the text gives them.
    tolven::doll_positions_shown(doll);
    return tolven::cnf_rewrite(doll).text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (tolven::fuzz::write_defaults(), true);
    (void)ready;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string first = rewrite_read(text);
    if (first.empty()) return 0;
    check_kept(text, first);
    std::string second = rewrite_read(first);
    if (!second.empty()) check_kept(first, second);
    return 0;
}
