#include "shell/message_sinks.h"

#include "model/doll.h"
#include "shell/message_window.h"
#include "shell/viewer.h"

namespace tolven::shell {

void install_message_sinks(Doll& d, Viewer& v) {
    d.warning_sink = [&v](const char* text) { msg_warning(v, text); };
    d.error_sink = [&v](const char* text) { msg_error(v, text); };
    d.trace_sink = [&v](const char* text) { msg_trace(v, text); };
}

} // namespace tolven::shell
