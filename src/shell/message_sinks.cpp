#include "shell/message_sinks.h"

#include "model/doll.h"
#include "shell/message_window.h"
#include "shell/viewer.h"

namespace tolven::shell {

namespace {

void to_warning(void* v, const char* text) {
    msg_warning(*static_cast<Viewer*>(v), text);
}

void to_error(void* v, const char* text) {
    msg_error(*static_cast<Viewer*>(v), text);
}

void to_trace(void* v, const char* text) {
    msg_trace(*static_cast<Viewer*>(v), text);
}

} // namespace

void install_message_sinks(Doll& d, Viewer& v) {
    d.warning_sink = {to_warning, &v};
    d.error_sink = {to_error, &v};
    d.trace_sink = {to_trace, &v};
}

} // namespace tolven::shell
