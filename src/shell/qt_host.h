// The Qt host: the core's calls to the outside world carried out on the real window.
#pragma once

#include <functional>
#include <string>

#include "platform/host.h"

namespace tolven::shell {

class Frame;

// Test hooks: when set, message boxes and file questions are answered here instead of by a
// modal dialog. The first gets the text and the kind and answers OK/Yes (true) or not.
extern std::function<bool(const std::string&, int32_t)> message_box_answer;
extern std::function<std::string(const std::string& title)> ask_file_answer;

// A Host record acting on `frame` (invalidating and painting its view, its timers, its
// message boxes). The frame must outlive the host's installation.
Host qt_host(Frame* frame);

// Installs qt_host(frame) as the core's host. Cannot fail.
void qt_host_install(Frame* frame);

// A message box with the caption "TOLVEN" owned by the frame (or by none), of a kind of
// host.h; true for OK or Yes. Goes to message_box_answer when that is set.
bool show_message_box(Frame* frame, const std::string& text, int32_t kind);

} // namespace tolven::shell
