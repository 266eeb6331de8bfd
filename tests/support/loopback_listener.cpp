/*
 * Binds a TCP socket to a loopback port picked by the kernel and hands back, one connection at a
 * time, the bytes that clients send. The port is known once construction ends; it stays 0 if a
 * setup step fails.
 */
#include "support/loopback_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tolven::test {

LoopbackListener::LoopbackListener(int backlog) {
    fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        listen(fd, backlog) != 0 || getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return;
    port = ntohs(a.sin_port);
}

LoopbackListener::~LoopbackListener() {
    if (fd >= 0) close(fd);
}

// The wait covers only the arrival of a connection; reading then blocks until the peer closes its
// end.
std::string LoopbackListener::take(int wait_ms) {
    pollfd p{fd, POLLIN, 0};
    if (fd < 0 || poll(&p, 1, wait_ms) != 1) return {};
    int c = accept(fd, nullptr, nullptr);
    if (c < 0) return {};
    std::string got;
    char buf[4096];
    ssize_t n;
    while ((n = read(c, buf, sizeof buf)) > 0) got.append(buf, static_cast<size_t>(n));
    close(c);
    return got;
}

uint16_t unused_loopback_port() {
    LoopbackListener l;
    return l.port;
}

} // namespace tolven::test
