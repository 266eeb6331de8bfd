// A TCP listener on a loopback port that the kernel picks, standing in for a desktop mascot.
#pragma once

#include <cstdint>
#include <string>

namespace tolven::test {

struct LoopbackListener {
    // Listens with room for `backlog` connections that were not accepted yet.
    explicit LoopbackListener(int backlog = 8);
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    // Accepts one connection and reads it to its end; empty when none came within `wait_ms`.
    std::string take(int wait_ms = 1000);

    int fd = -1;
    uint16_t port = 0; // 0 when no socket could be made
};

// A loopback port that nobody listens on (bound once, then let go).
uint16_t unused_loopback_port();

} // namespace tolven::test
