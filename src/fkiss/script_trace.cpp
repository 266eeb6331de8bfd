#include "fkiss/script_trace.h"

#include <cstdio>
#include <vector>

#include "fkiss/keywords.h"
#include "fkiss/runtime.h"
#include "fkiss/script_scene.h"
#include "model/doll.h"
#include "model/text.h"

namespace tolven {

namespace {

// A doll's text in quotes on one line: line breaks and other control bytes escaped, so that
// a text can neither break the trace's lines nor steer the terminal.
std::string quoted(const std::string& raw) {
    std::string s = "\"";
    for (unsigned char c : cp932_to_utf8(raw)) {
        if (c == '\n') {
            s += "\\n";
        } else if (c < 0x20 || c == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            s += hex;
        } else {
            s += static_cast<char>(c);
        }
    }
    return s + "\"";
}

std::string describe(const ScriptArg& a) {
    if (Cel* c = arg_cel(a)) return quoted(c->name);
    if (DollObject* o = arg_object(a)) return "#" + std::to_string(o->number);
    if (arg_is_number(a)) return std::to_string(arg_number(a));
    if (std::holds_alternative<ScriptText>(a)) return quoted(arg_text(a));
    if (std::holds_alternative<NoArgument>(a)) return {};
    return "?";
}

// The keyword's word and how many arguments it takes.
const char* word_of(int32_t code, size_t* count) {
    const FkissKeyword* k = fkiss_keyword_of(code);
    *count = 0;
    if (!k) return "?";
    while (*count < 4 && k->types[*count] != kTypeEnd) ++*count;
    return k->word;
}

std::string call(const char* word, const std::vector<std::string>& parts, size_t count) {
    std::string s = std::string(word) + "(";
    for (size_t i = 0; i < parts.size() && i < count; ++i) s += (i ? "," : "") + parts[i];
    return s + ")";
}

} // namespace

std::string describe_event(const FkissEvent& ev) {
    size_t count = 0;
    const char* word = word_of(ev.code, &count);
    return call(word, {describe(as_arg(ev.target)), describe(as_arg(ev.second))}, count);
}

std::string describe_action(const FkissAction& a) {
    size_t count = 0;
    const char* word = word_of(a.code, &count);
    std::vector<std::string> parts = {describe(a.arg)};
    if (a.code == kAcMoveByX || a.code == kAcMoveByY) {
        parts.push_back(a.second ? "#" + std::to_string(a.second->number) : "?");
        parts.push_back(std::to_string(a.value2));
    } else {
        parts.push_back(std::to_string(a.value1));
        parts.push_back(std::to_string(a.value2));
    }
    return call(word, parts, count);
}

void trace_handler(const ScriptScene& st, const FkissEvent& ev) {
    if (st.runtime.script_trace) st.runtime.script_trace("event " + describe_event(ev));
}

void trace_action(const ScriptScene& st, const FkissAction& a) {
    if (st.runtime.script_trace) st.runtime.script_trace("action " + describe_action(a));
}

} // namespace tolven
