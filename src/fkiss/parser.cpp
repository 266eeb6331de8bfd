// The FKiSS line parser.
//
// Index:
//   1. Messages reported at once
//   2. Records and lists
//   3. Targets
//   4. Event arguments
//   5. Action arguments
//   6. The line
#include "fkiss/parser.h"

#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "fkiss/keywords.h"
#include "fkiss/script_text.h"
#include "model/dollfile.h"
#include "model/messages.h"
#include "model/text.h"
#include "model/trace.h"

namespace tolven {

namespace {

// ---------------------------------------------------------------------------------------
// 1. Messages reported at once
//
// A message reported at once must not swallow (or be swallowed by) a warning the line already
// holds as its pending status, so the status is set aside around the report.

struct PendingAside {
    Doll& d;
    int32_t saved;
    explicit PendingAside(Doll& doll) : d(doll), saved(doll.pending_code) { d.pending_code = 0; }
    ~PendingAside() { d.pending_code = saved; }
};

void report_missing_object(Doll& d, int32_t number) {
    PendingAside aside(d);
    report(d, kWarnNoObject, static_cast<int>(number));
}

void report_unknown_word(Doll& d, std::string_view word) {
    PendingAside aside(d);
    std::string text = cp932_to_utf8(word);
    report(d, kWarnUnknownFkiss, text.c_str());
}

// The first cel with this name; a missing one is reported (by cel_find) at once.
Cel* find_cel_reporting(Doll& d, const std::string& name) {
    PendingAside aside(d);
    return cel_find(d, name.c_str());
}

// ---------------------------------------------------------------------------------------
// 2. Records and lists

void action_free(FkissAction* a) {
    delete[] a->arg_text;
    delete a;
}

// An owned copy of the text. Cannot fail.
char* copy_text(const std::string& s) {
    char* out = new char[s.size() + 1];
    std::memcpy(out, s.data(), s.size());
    out[s.size()] = '\0';
    return out;
}

void event_append(Doll& d, FkissEvent* ev) {
    bool extended = fkiss_is_extended(ev->code);
    FkissEvent*& head = extended ? d.extended_event_list : d.event_list;
    FkissEvent*& tail = extended ? d.extended_event_list_tail : d.event_list_tail;
    if (tail)
        tail->next = ev;
    else
        head = ev;
    tail = ev;
    ++d.script_revision;
}

// The event that the next action belongs to, or none.
FkissEvent* current_event(Doll& d) {
    if (d.last_event_code == 0 || (!d.event_list && !d.extended_event_list)) return nullptr;
    return fkiss_is_extended(d.last_event_code) ? d.extended_event_list_tail : d.event_list_tail;
}

void action_append(FkissEvent* ev, FkissAction* a) {
    if (ev->actions_tail)
        ev->actions_tail->next = a;
    else
        ev->actions = a;
    ev->actions_tail = a;
}

// ---------------------------------------------------------------------------------------
// 3. Targets

bool ascii_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Stores a target as an action's argument.
void set_action_target(FkissAction& a, const ScriptTarget& t) {
    a.arg_kind = t.kind;
    a.arg_ptr = t.kind == kArgCel ? static_cast<void*>(t.cel) : static_cast<void*>(t.object);
}

// Stores the object a target means (a cel stands for its object).
void set_action_object(FkissAction& a, const ScriptTarget& t) {
    DollObject* obj = t.owner();
    a.arg_kind = obj ? kArgObject : kArgNone;
    a.arg_ptr = obj;
}

// "map", "unmap", "altmap" and "transparent": '#' and a number directly, or a quoted cel name.
// `report_object` says whether a missing object is reported.
const char* parse_map_target(Doll& d, const char* p, bool report_object, FkissAction& a) {
    if (*p == '#') {
        int32_t number = 0;
        p = read_decimal(p + 1, &number);
        if (d.strict_mode && a.code != kAcTransparent) {
            set_pending(d, kWarnObjectMap);
            return p;
        }
        DollObject* obj = object_find(d, number);
        if (!obj) {
            if (report_object) report_missing_object(d, number);
            return p;
        }
        a.arg_kind = kArgObject;
        a.arg_ptr = obj;
        return p;
    }
    std::string name;
    p = read_quoted(p, &name);
    Cel* cel = find_cel_reporting(d, name);
    if (cel) {
        a.arg_kind = kArgCel;
        a.arg_ptr = cel;
    }
    return p;
}

// ---------------------------------------------------------------------------------------
// 4. Event arguments

bool names_fix(int16_t code) {
    return code == kEvCatch || code == kEvDrop || code == kEvFixCatch || code == kEvFixDrop ||
           code == kEvUnfix;
}

const char* parse_event_args(Doll& d, const char* p, FkissEvent& ev) {
    switch (ev.code) {
    case kEvNever:
    case kEvInitialize:
    case kEvBegin:
    case kEvEnd:
        return p;
    case kEvAlarm:
    case kEvSet:
    case kEvCol:
    case kEvVersion: {
        int32_t n = 0;
        p = read_decimal(p, &n);
        ev.target_kind = kArgNumber;
        ev.target_number = n;
        return p;
    }
    default:
        break;
    }
    ScriptTarget t;
    p = parse_target(d, p, &t);
    ev.target_kind = t.kind;
    ev.target_ptr = t.kind == kArgCel ? static_cast<void*>(t.cel) : static_cast<void*>(t.object);
    if (names_fix(ev.code)) {
        DollObject* obj = t.owner();
        if (obj && obj->fix > d.named_max_fix) d.named_max_fix = obj->fix;
    }
    if (fkiss_is_extended(ev.code)) {
        ev.overlap_state = 0;
        p = skip_script_blanks(p);
        if (*p == ',') {
            ScriptTarget second;
            p = parse_target(d, p + 1, &second);
            ev.second_kind = second.kind;
            ev.second_target = second.kind == kArgCel ? static_cast<void*>(second.cel)
                                                      : static_cast<void*>(second.object);
        }
    }
    return p;
}

// ---------------------------------------------------------------------------------------
// 5. Action arguments

// Reads `count` integers (the first without a separator unless `first_separated`); the number
// actually read.
int read_integers(const char*& p, int32_t* values, int count, bool first_separated) {
    for (int i = 0; i < count; ++i) {
        const char* q = (i == 0 && !first_separated) ? read_integer(p, &values[i])
                                                     : read_next_integer(p, &values[i]);
        if (q == p) return i;
        p = q;
    }
    return count;
}

int16_t low16(int32_t v) {
    return static_cast<int16_t>(static_cast<uint16_t>(v));
}

// Fills the action's argument from the text at `p`; leaves its kind none when it must not be
// stored; `p` moves past what was read. Cannot fail.
void parse_action_args(Doll& d, const char*& p, FkissAction& a) {
    int32_t v[3] = {};
    switch (a.code) {
    case kAcNop:
        return;
    case kAcDebug:
    case kAcShell:
    case kAcNotify:
    case kAcSound:
    case kAcMusic: {
        std::string text;
        p = read_quoted(p, &text);
        if ((a.code == kAcSound || a.code == kAcMusic) && !text.empty()) {
            PendingAside aside(d);
            text = doll_real_path(d, text.c_str());
            trace_printf(d, "WAV: %s\n", text.c_str());
        }
        a.arg_text = copy_text(text);
        a.arg_kind = kArgText;
        return;
    }
    case kAcMap:
    case kAcUnmap:
    case kAcAltMap:
        p = parse_map_target(d, p, true, a);
        return;
    case kAcTransparent:
        p = parse_map_target(d, p, false, a);
        // An amount left out changes nothing: it counts as 0.
        if (read_integers(p, v, 1, true) == 1) a.value1 = low16(v[0]);
        return;
    case kAcMove:
    case kAcMoveTo:
    case kAcMoveRandX:
    case kAcMoveRandY: {
        ScriptTarget t;
        p = parse_target(d, p, &t);
        int n = read_integers(p, v, 2, true);
        if (n < 2) return;
        set_action_object(a, t);
        a.value1 = low16(v[0]);
        a.value2 = low16(v[1]);
        return;
    }
    case kAcMoveToRand: {
        ScriptTarget t;
        p = parse_target(d, p, &t);
        set_action_object(a, t);
        return;
    }
    case kAcTimer:
        if (read_integers(p, v, 2, false) < 2) return;
        a.arg_kind = kArgNumber;
        a.arg_number = v[0];
        a.value1 = low16(v[1]);
        return;
    case kAcRandomTimer:
        if (read_integers(p, v, 3, false) < 3) return;
        a.arg_kind = kArgNumber;
        a.arg_number = v[0];
        a.value1 = low16(v[1]);
        a.value2 = low16(v[2]);
        if (a.value2 == 0) a.value2 = 1;
        return;
    case kAcQuit:
        a.arg_kind = kArgBare;
        return;
    case kAcChangeSet:
    case kAcChangeCol:
        p = read_decimal(p, &v[0]);
        a.arg_kind = kArgNumber;
        a.arg_number = v[0];
        return;
    case kAcWindowSize:
    case kAcViewport:
        if (read_integers(p, v, 2, false) < 2) return;
        a.arg_kind = kArgNumber;
        a.arg_number = v[0];
        a.value1 = low16(v[1]);
        d.strict_mode = true;
        return;
    case kAcMoveByX:
    case kAcMoveByY: {
        ScriptTarget t, ref;
        p = parse_target(d, p, &t);
        p = skip_script_blanks(p, true);
        if (*p != ',') return;
        p = parse_target(d, p + 1, &ref);
        if (read_integers(p, v, 1, true) < 1) return;
        if (!ref.owner()) return;
        set_action_object(a, t);
        a.second = ref.owner();
        a.value2 = low16(v[0]);
        return;
    }
    case kAcIfFixed:
    case kAcIfMapped:
    case kAcIfMoved:
    case kAcIfNotFixed:
    case kAcIfNotMapped:
    case kAcIfNotMoved: {
        ScriptTarget t;
        p = parse_target(d, p, &t);
        if (read_integers(p, v, 2, true) < 2) return;
        set_action_target(a, t);
        a.value1 = low16(v[0]);
        a.value2 = low16(v[1]);
        return;
    }
    case kAcSetFix: {
        if (*p != '#') return;
        int32_t number = 0;
        const char* q = read_decimal(p + 1, &number);
        if (q == p + 1) return;
        p = q;
        if (read_integers(p, v, 1, true) < 1) return;
        DollObject* obj = object_find(d, number);
        if (!obj) return;
        a.arg_kind = kArgObject;
        a.arg_ptr = obj;
        a.value1 = low16(v[0]);
        return;
    }
    default:
        return;
    }
}

// The ')' that a '(' after the command word asks for: checked after blanks (the full-width
// space too); one character is consumed either way, none at the line end.
const char* close_paren(Doll& d, const char* p) {
    p = skip_script_blanks(p, true);
    if (*p != ')') set_pending(d, kWarnExtEventParen);
    if (*p) ++p;
    return p;
}

const char* line_end(const char* p) {
    return p + std::strlen(p);
}

} // namespace

// ---------------------------------------------------------------------------------------
// 3. Targets (public)

const char* parse_target(Doll& d, const char* p, ScriptTarget* target) {
    *target = ScriptTarget{};
    p = skip_script_blanks(p);
    if (*p == '#') {
        int32_t number = 0;
        p = read_decimal(p + 1, &number);
        DollObject* obj = object_find(d, number);
        if (!obj) {
            report_missing_object(d, number);
            return p;
        }
        target->kind = kArgObject;
        target->object = obj;
        return p;
    }
    if (*p == '"') {
        std::string name;
        p = read_quoted(p, &name);
        Cel* cel = find_cel_reporting(d, name);
        if (cel) {
            target->kind = kArgCel;
            target->cel = cel;
        }
    }
    return p;
}

// ---------------------------------------------------------------------------------------
// 6. The line

const char* fkiss_parse_line(Doll& d, const char* line) {
    d.pending_code = 0;
    const char* p = line;
    if (p[0] == ';' && p[1] == '@') p += 2;
    p = skip_script_blanks(p);
    while (*p && *p != ';') {
        const char* word_start = p;
        while (ascii_letter(*p)) ++p;
        if (p == word_start) {
            set_pending(d, kWarnExtEvent);
            return line_end(p);
        }
        std::string_view word(word_start, static_cast<size_t>(p - word_start));
        p = skip_script_blanks(p);
        bool paren = false;
        if (*p == '(') {
            paren = true;
            ++p;
        }
        const FkissKeyword* k = fkiss_keyword_find(word, d.strict_mode);
        if (!k) {
            report_unknown_word(d, word);
            while (*p && *p != ')') ++p;
            if (*p == ')') ++p;
            p = skip_script_blanks(p);
            continue;
        }
        if (fkiss_is_event(k->code)) {
            d.last_event_code = 0;
            FkissEvent* ev = new FkissEvent;
            ev->code = k->code;
            p = parse_event_args(d, p, *ev);
            if (d.pending_code != 0) {
                delete ev;
                return line_end(p);
            }
            if (paren) p = close_paren(d, p);
            event_append(d, ev);
            d.last_event_code = ev->code;
        } else {
            FkissEvent* owner = current_event(d);
            if (!owner) {
                set_pending(d, kWarnActionNoEvent);
                return line_end(p);
            }
            FkissAction* a = new FkissAction;
            a->code = k->code;
            parse_action_args(d, p, *a);
            if (paren) p = close_paren(d, p);
            if (a->arg_kind != kArgNone)
                action_append(owner, a);
            else
                action_free(a);
        }
        p = skip_script_blanks(p);
    }
    return p;
}

void fkiss_install(Doll& d) {
    d.script_parser = fkiss_parse_line;
}

} // namespace tolven
