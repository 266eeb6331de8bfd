// The headless host: a virtual clock that tests advance by hand and a record of every call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host.h"

namespace tolven {

struct HeadlessHost {
    uint32_t now_ms = 0;
    bool timer_armed = false;
    uint32_t timer_due = 0;
    void (*timer_fire)() = nullptr;
    std::vector<std::string> calls; // one line per call, e.g. "invalidate 0 0 448 320"
    std::vector<Rect> invalidated;
    bool message_box_answer = true;
    std::string ask_file_answer;
};

// The process's headless host state.
HeadlessHost& headless();

// A Host record whose callbacks act on headless().
Host headless_host();

// Installs the headless host and clears its record and clock.
void headless_install();

// Advances the virtual clock by `ms`, firing the one-shot timer when it falls due.
void headless_advance(uint32_t ms);

} // namespace tolven
