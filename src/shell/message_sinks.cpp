#include "shell/message_sinks.h"

#include <cstdio>
#include <string>

#include "model/doll.h"
#include "shell/frame.h"
#include "shell/qt_host.h"

namespace tolven::shell {

namespace {

void to_stderr(void*, const char* text) {
    std::fputs(text, stderr);
}

void error_box(void*, const char* text) {
    std::fputs(text, stderr);
    std::string t = text;
    while (!t.empty() && t.back() == '\n') t.pop_back();
    // The sink hears the text after the message's position: the box shows it alone.
    if (t.rfind(": ", 0) == 0) t.erase(0, 2);
    show_message_box(main_frame(), t, kBoxError);
}

void to_stdout(void*, const char* text) {
    std::fputs(text, stdout);
}

} // namespace

void install_message_sinks(Doll& d) {
    d.warning_sink = {to_stderr, nullptr};
    d.error_sink = {error_box, nullptr};
    d.trace_sink = {to_stdout, nullptr};
}

} // namespace tolven::shell
