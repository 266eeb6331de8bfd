#include "play/comment_format.h"

#include "model/text.h"

namespace tolven {

namespace {

// Whether the text holds a backslash outside double-byte characters.
bool has_backslash(std::string_view s) {
    for (size_t i = 0; i < s.size(); ++i) {
        auto c = static_cast<unsigned char>(s[i]);
        if (sjis_lead(c) && i + 1 < s.size())
            ++i;
        else if (c == '\\')
            return true;
    }
    return false;
}

} // namespace

std::string format_comment(std::string_view comment, bool wrap) {
    std::string out;
    if (comment.empty()) return out;
    char close = 0;
    auto first = comment.front();
    if (first == '"' || first == '/' || first == '!') {
        close = first;
        comment.remove_prefix(1);
        wrap = false;
    } else if (has_backslash(comment)) {
        wrap = false;
    }
    int column = 0;
    auto put = [&](std::string_view bytes) {
        if (out.size() + bytes.size() > kCommentTextMax) return false;
        out.append(bytes);
        return true;
    };
    size_t i = 0;
    while (i < comment.size()) {
        auto c = static_cast<unsigned char>(comment[i]);
        if (close && c == static_cast<unsigned char>(close)) break;
        size_t len = 1;
        if (sjis_lead(c) && i + 1 < comment.size()) {
            if (!put(comment.substr(i, 2))) break;
            len = 2;
            column += 2;
        } else if (c == '\\' && i + 1 < comment.size()) {
            char n = comment[i + 1];
            len = 2;
            bool ok = true;
            if (n == 'n') {
                ok = put("\n");
                column = 0;
            } else if (n == 't') {
                int to = (column / 8 + 1) * 8;
                ok = put(std::string(static_cast<size_t>(to - column), ' '));
                column = to;
            } else if (n == '"' || n == '\\') {
                ok = put(std::string_view(&comment[i + 1], 1));
                ++column;
            } else {
                ok = put(comment.substr(i, 2));
                column += 2;
            }
            if (!ok) break;
        } else {
            if (!put(comment.substr(i, 1))) break;
            ++column;
        }
        i += len;
        if (wrap && column >= 64 && comment.size() - i >= 3) {
            if (!put("\n")) break;
            column = 0;
        }
    }
    return out;
}

} // namespace tolven
