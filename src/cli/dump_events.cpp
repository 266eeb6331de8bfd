#include "cli/dump_events.h"

#include "fkiss/keywords.h"

namespace tolven::cli {

namespace {

const char* keyword_of(int32_t code) {
    return fkiss_code_word(code);
}

// An object as its number, a cel as its name, a number as itself, a text as UTF-8, anything
// else (nothing, no argument) as null.
void arg_value(JsonWriter& j, const ScriptArg& arg) {
    if (const DollObject* o = arg_object(arg))
        j.value(o->number);
    else if (const Cel* c = arg_cel(arg))
        j.doll_string(c->name);
    else if (arg_is_number(arg))
        j.value(arg_number(arg));
    else if (std::holds_alternative<ScriptText>(arg))
        j.doll_string(arg_text(arg));
    else
        j.null();
}

void action_json(JsonWriter& j, const FkissAction& a) {
    j.begin_object();
    j.key("keyword").value(keyword_of(a.code)).key("code").value(a.code);
    j.key("arg");
    arg_value(j, a.arg);
    j.key("second");
    if (a.second)
        j.value(a.second->number);
    else
        j.null();
    j.key("value1").value(a.value1).key("value2").value(a.value2);
    j.end_object();
}

void event_list_json(JsonWriter& j, const EventList& list, bool extended) {
    j.begin_array();
    for (const auto& e : list) {
        j.begin_object();
        j.key("keyword").value(keyword_of(e->code)).key("code").value(e->code);
        j.key("target");
        arg_value(j, as_arg(e->target));
        if (extended) {
            j.key("second");
            arg_value(j, as_arg(e->second));
        }
        j.key("actions").begin_array();
        for (const FkissAction& a : e->actions) action_json(j, a);
        j.end_array();
        j.end_object();
    }
    j.end_array();
}

} // namespace

void dump_events_members(JsonWriter& j, const Doll& d) {
    j.key("events");
    event_list_json(j, d.events, false);
    j.key("extended_events");
    event_list_json(j, d.extended_events, true);
}

} // namespace tolven::cli
