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
#include <memory>
#include <string>
#include <string_view>

#include "fkiss/keywords.h"
#include "fkiss/script_text.h"
#include "model/dollfile.h"
#include "model/media_path.h"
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

void event_append(Doll& d, std::unique_ptr<FkissEvent> ev) {
    EventList& list = fkiss_is_extended(ev->code) ? d.extended_events : d.events;
    list.push_back(std::move(ev));
    ++d.script_revision;
}

// The event that the next action belongs to, or none.
FkissEvent* current_event(Doll& d) {
    if (d.last_event_code == 0) return nullptr;
    EventList& list = fkiss_is_extended(d.last_event_code) ? d.extended_events : d.events;
    return list.empty() ? nullptr : list.back().get();
}

// ---------------------------------------------------------------------------------------
// 3. Targets

bool ascii_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Stores the object a target means (a cel stands for its object).
void set_action_object(FkissAction& a, const EventTarget& t) {
    if (DollObject* obj = target_owner(t))
        a.arg = obj;
    else
        a.arg = std::monostate{};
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
        a.arg = obj;
        return p;
    }
    std::string name;
    p = read_quoted(p, &name);
    if (Cel* cel = find_cel_reporting(d, name)) a.arg = cel;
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
        ev.target = n;
        return p;
    }
    default:
        break;
    }
    p = parse_target(d, p, &ev.target);
    if (names_fix(ev.code)) {
        DollObject* obj = target_owner(ev.target);
        if (obj && obj->fix > d.named_max_fix) d.named_max_fix = obj->fix;
    }
    if (fkiss_is_extended(ev.code)) {
        ev.overlap_state = 0;
        p = skip_script_blanks(p);
        if (*p == ',') p = parse_target(d, p + 1, &ev.second);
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
        // Sound and music files are found (and extracted) when first played, not here.
        if ((a.code == kAcSound || a.code == kAcMusic) && !text.empty())
            trace_printf(d, "WAV: %s\n", text.c_str());
        a.arg = ScriptText{std::move(text)};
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
        EventTarget t;
        p = parse_target(d, p, &t);
        int n = read_integers(p, v, 2, true);
        if (n < 2) return;
        set_action_object(a, t);
        a.value1 = low16(v[0]);
        a.value2 = low16(v[1]);
        return;
    }
    case kAcMoveToRand: {
        EventTarget t;
        p = parse_target(d, p, &t);
        set_action_object(a, t);
        return;
    }
    case kAcTimer:
        if (read_integers(p, v, 2, false) < 2) return;
        a.arg = v[0];
        a.value1 = low16(v[1]);
        return;
    case kAcRandomTimer:
        if (read_integers(p, v, 3, false) < 3) return;
        a.arg = v[0];
        a.value1 = low16(v[1]);
        a.value2 = low16(v[2]);
        if (a.value2 == 0) a.value2 = 1;
        return;
    case kAcQuit:
        a.arg = NoArgument{};
        return;
    case kAcChangeSet:
    case kAcChangeCol:
        p = read_decimal(p, &v[0]);
        a.arg = v[0];
        return;
    case kAcWindowSize:
    case kAcViewport:
        if (read_integers(p, v, 2, false) < 2) return;
        a.arg = v[0];
        a.value1 = low16(v[1]);
        d.strict_mode = true;
        return;
    case kAcMoveByX:
    case kAcMoveByY: {
        EventTarget t, ref;
        p = parse_target(d, p, &t);
        p = skip_script_blanks(p, true);
        if (*p != ',') return;
        p = parse_target(d, p + 1, &ref);
        if (read_integers(p, v, 1, true) < 1) return;
        if (!target_owner(ref)) return;
        set_action_object(a, t);
        a.second = target_owner(ref);
        a.value2 = low16(v[0]);
        return;
    }
    case kAcIfFixed:
    case kAcIfMapped:
    case kAcIfMoved:
    case kAcIfNotFixed:
    case kAcIfNotMapped:
    case kAcIfNotMoved: {
        EventTarget t;
        p = parse_target(d, p, &t);
        if (read_integers(p, v, 2, true) < 2) return;
        a.arg = as_arg(t);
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
        a.arg = obj;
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

DollObject* target_owner(const EventTarget& target) {
    if (DollObject* o = arg_object(target)) return o;
    Cel* c = arg_cel(target);
    return c ? c->obj : nullptr;
}

const char* parse_target(Doll& d, const char* p, EventTarget* target) {
    *target = std::monostate{};
    p = skip_script_blanks(p);
    if (*p == '#') {
        int32_t number = 0;
        p = read_decimal(p + 1, &number);
        DollObject* obj = object_find(d, number);
        if (!obj) {
            report_missing_object(d, number);
            return p;
        }
        *target = obj;
        return p;
    }
    if (*p == '"') {
        std::string name;
        p = read_quoted(p, &name);
        if (Cel* cel = find_cel_reporting(d, name)) *target = cel;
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
            auto ev = std::make_unique<FkissEvent>();
            ev->code = k->code;
            p = parse_event_args(d, p, *ev);
            if (d.pending_code != 0) return line_end(p);
            if (paren) p = close_paren(d, p);
            d.last_event_code = ev->code;
            event_append(d, std::move(ev));
        } else {
            FkissEvent* owner = current_event(d);
            if (!owner) {
                set_pending(d, kWarnActionNoEvent);
                return line_end(p);
            }
            FkissAction a;
            a.code = k->code;
            parse_action_args(d, p, a);
            if (paren) p = close_paren(d, p);
            if (!arg_missing(a.arg)) owner->actions.push_back(std::move(a));
        }
        p = skip_script_blanks(p);
    }
    return p;
}

void fkiss_install(Doll& d) {
    d.script_parser = fkiss_parse_line;
}

} // namespace tolven
