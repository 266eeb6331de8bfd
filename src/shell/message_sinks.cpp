#include "shell/message_sinks.h"

#include "model/doll.h"
#include "shell/message_window.h"

namespace tolven::shell {

namespace {

void to_warning(void*, const char* text) {
    msg_warning(text);
}

void to_error(void*, const char* text) {
    msg_error(text);
}

void to_trace(void*, const char* text) {
    msg_trace(text);
}

} // namespace

void install_message_sinks(Doll& d) {
    d.warning_sink = {to_warning, nullptr};
    d.error_sink = {to_error, nullptr};
    d.trace_sink = {to_trace, nullptr};
}

} // namespace tolven::shell
