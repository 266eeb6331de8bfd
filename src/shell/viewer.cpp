#include "shell/viewer.h"

#include <QObject>

#include "fkiss/alarms.h"
#include "play/stage.h"
#include "shell/centred_box.h"
#include "shell/frame.h"
#include "shell/help.h"
#include "shell/local_server.h"

namespace tolven::shell {

Viewer::Viewer(bool english) {
    state.english_ui = english;
    idle_step = [this] { return frame_alarm_step(*this); };
    box_centring = box_centring_install([this]() -> QWidget* { return frame.get(); });
}

Viewer::~Viewer() {
    // The frame first (it unloads the doll and ends the open service), then the windows it
    // left: the help window and the message window.
    frame.reset();
    open_service.reset();
    close_help(*this);
    msg_window_close(messages);
}

Frame& Viewer::make_frame() {
    frame.reset();
    frame = std::make_unique<Frame>(*this);
    return *frame;
}

bool frame_alarm_step(Viewer& v) {
    // While an alarm is merely close, the one-shot timer wakes the loop when it falls due
    // rather than the loop spinning until then.
    return v.frame && alarm_step(v.frame->stage()) && alarm_sleep_until_due(v.frame->stage());
}

} // namespace tolven::shell
