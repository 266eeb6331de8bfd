// The right button: the clicked object's cel comments as a popup, or handed to a desktop
// mascot; in edit mode the cel list with raw comments and the property dialogs.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "model/core_text.h"
#include "model/text.h"
#include "play/comment_format.h"
#include "play/hit_test.h"
#include "play/object_ops.h"
#include "play/pointer.h"
#include "play/pointer_popup.h"
#include "play/stage.h"

namespace tolven {

namespace {

constexpr int32_t kCommentBudget = 1023;

std::string double_ampersands(const std::string& s) {
    std::string out;
    for (char c : s) {
        out += c;
        if (c == '&') out += '&';
    }
    return out;
}

// The cels of the clicked cel's object shown in the current set, in cel-list order.
std::vector<Cel*> object_cels(const Stage& st, const Cel& hit) {
    std::vector<Cel*> cels;
    for (Cel* c : st.doll.cels)
        if (c->obj == hit.obj && c->sets[st.current_set]) cels.push_back(c);
    return cels;
}

} // namespace

CommentPopup build_comment_popup(const Stage& st, Cel* hit, bool raw) {
    CommentPopup p;
    if (!hit || !hit->obj || st.current_set < 0 || st.current_set >= kSets) return p;
    std::vector<Cel*> cels = object_cels(st, *hit);
    if (raw) {
        p.raw = true;
        char head[64];
        std::snprintf(head, sizeof head, core_text(CoreText::kPopupObject, st.doll.english),
                      hit->obj->number);
        p.choices.push_back({hit->obj, nullptr});
        p.menu.items.push_back({head, static_cast<int32_t>(p.choices.size())});
        p.menu.items.push_back({"", 0, true});
        for (Cel* c : cels) {
            std::string text = c->name + "\t" + c->comment.value_or("");
            p.choices.push_back({hit->obj, c});
            PopupItem item{double_ampersands(cp932_to_utf8(text)),
                           static_cast<int32_t>(p.choices.size())};
            item.grayed = (c->flags & kCelUnmapped) != 0;
            item.checked = c == hit;
            p.menu.items.push_back(item);
        }
        return p;
    }
    const bool wrap = !(cels.size() >= 2 && ascii_iequal(cels[0]->name, cels[1]->name));
    int32_t budget = kCommentBudget;
    for (Cel* c : cels) {
        std::string text = format_comment(c->comment.value_or(""), wrap);
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find('\n', at);
            size_t next = end == std::string::npos ? text.size() : end + 1;
            std::string line = text.substr(at, (end == std::string::npos ? text.size() : end) - at);
            PopupItem item{cp932_to_utf8(line), 0};
            item.grayed = (c->flags & kCelUnmapped) != 0;
            p.menu.items.push_back(item);
            // The line goes to the mascot's text with its line break, as far as it fits.
            std::string piece = text.substr(at, next - at);
            p.comment_text.append(piece, 0, static_cast<size_t>(budget));
            budget = std::max<int32_t>(0, budget - static_cast<int32_t>(piece.size()));
            at = next;
        }
        if (!text.empty() && text.back() != '\n' && budget >= 2) {
            p.comment_text += "\\n";
            budget -= 2;
        }
    }
    return p;
}

void comment_popup_release(Stage& st, int32_t x, int32_t y, bool left_held) {
    const Point p = client_to_playfield(st, x, y);
    if (st.pointer.select_mode) {
        st.host->edit_menu(x, y);
        return;
    }
    if (st.doll.edit_mode && left_held) {
        restack_held_cel(st, p.x, p.y);
        return;
    }
    Cel* c = hit_test(st, p.x, p.y);
    if (!c) return;
    CommentPopup popup = build_comment_popup(st, c, st.pointer.raw_comment || st.doll.edit_mode);
    bool show = popup.raw || popup.comment_text.empty();
    if (!show) show = !st.host->tell_mascot(popup.comment_text);
    if (show) {
        PopupOutcome out = st.host->popup(popup.menu, x, y);
        if (const PopupChoice* choice = popup.chosen(out); choice && st.doll.edit_mode)
            st.host->properties(choice->object, choice->cel);
    }
    pointer_release(st);
}

} // namespace tolven
