#include "cli/dump_events.h"

#include "fkiss/keywords.h"

namespace tolven::cli {

namespace {

const char* keyword_of(int32_t code) {
    const FkissKeyword* k = fkiss_keyword_of(code);
    return k ? k->word : "?";
}

// An object as its number, a cel as its name, anything else as null.
void target_value(JsonWriter& j, int16_t kind, const void* ptr) {
    if (kind == kArgObject && ptr)
        j.value(static_cast<const DollObject*>(ptr)->number);
    else if (kind == kArgCel && ptr)
        j.doll_string(static_cast<const Cel*>(ptr)->name);
    else
        j.null();
}

void action_json(JsonWriter& j, const FkissAction& a) {
    j.begin_object();
    j.key("keyword").value(keyword_of(a.code)).key("code").value(a.code);
    j.key("arg");
    if (a.arg_kind == kArgText)
        j.doll_string(a.arg_text ? a.arg_text : "");
    else if (a.arg_kind == kArgNumber)
        j.value(a.arg_number);
    else
        target_value(j, a.arg_kind, a.arg_ptr);
    j.key("second");
    target_value(j, a.second ? kArgObject : kArgNone, a.second);
    j.key("value1").value(a.value1).key("value2").value(a.value2);
    j.end_object();
}

void event_list_json(JsonWriter& j, const FkissEvent* list, bool extended) {
    j.begin_array();
    for (const FkissEvent* e = list; e; e = e->next) {
        j.begin_object();
        j.key("keyword").value(keyword_of(e->code)).key("code").value(e->code);
        j.key("target");
        if (e->target_kind == kArgNumber)
            j.value(e->target_number);
        else
            target_value(j, e->target_kind, e->target_ptr);
        if (extended) {
            j.key("second");
            target_value(j, e->second_kind, e->second_target);
        }
        j.key("actions").begin_array();
        for (const FkissAction* a = e->actions; a; a = a->next) action_json(j, *a);
        j.end_array();
        j.end_object();
    }
    j.end_array();
}

} // namespace

void dump_events_members(JsonWriter& j, const Doll& d) {
    j.key("events");
    event_list_json(j, d.event_list, false);
    j.key("extended_events");
    event_list_json(j, d.extended_event_list, true);
}

} // namespace tolven::cli
