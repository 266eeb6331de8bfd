// SSTP requests to a desktop mascot: the request text and its non-blocking delivery.
#include "platform/sstp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

namespace tolven {

namespace {

constexpr size_t kMaxField = 256; // sender and option: ours are short, a caller's stay so

// A double-byte character of code page 932 begins with one of these bytes...
bool lead_byte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}
// ...and ends with one of these.
bool trail_byte(unsigned char c) {
    return c >= 0x40 && c <= 0xFC && c != 0x7F;
}

// Appends `text` to `out` in units that are never split (a character, a double-byte
// character, an inserted backslash-n), as many as fit in `room` bytes. Line breaks become
// backslash-n, other control bytes and a lead byte without its trail byte are dropped. With
// `as_text`, the script language's own marks (a single-byte backslash or percent sign) are
// escaped so that the mascot shows them instead of reading a command.
void append_clean(std::string& out, std::string_view text, size_t room, bool as_text = false) {
    size_t used = 0;
    auto put = [&](const char* unit, size_t n) {
        if (used + n > room) return false;
        out.append(unit, n);
        used += n;
        return true;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        bool fits = true;
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            fits = put("\\n", 2);
        } else if (c < 0x20 || c == 0x7F) {
            continue;
        } else if (as_text && c == '\\') {
            fits = put("\\\\", 2);
        } else if (as_text && c == '%') {
            fits = put("\\%", 2);
        } else if (lead_byte(c)) {
            if (i + 1 >= text.size() || !trail_byte(static_cast<unsigned char>(text[i + 1])))
                continue;
            fits = put(text.data() + i, 2);
            ++i;
        } else {
            fits = put(text.data() + i, 1);
        }
        if (!fits) return;
    }
}

using Clock = std::chrono::steady_clock;

// Milliseconds left until `deadline`, at least 0.
int left_ms(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Waits until `fd` is writable or `deadline` passes; false on timeout or error.
bool wait_writable(int fd, Clock::time_point deadline) {
    for (;;) {
        pollfd p{fd, POLLOUT, 0};
        int r = poll(&p, 1, left_ms(deadline));
        if (r > 0) return true; // an error shows in the next step
        if (r == 0) return false;
        if (errno != EINTR) return false;
    }
}

// A socket connected to 127.0.0.1:`port` within `timeout_ms`, or -1.
int connect_loopback(uint16_t port, int timeout_ms) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) return fd;
    if (errno != EINPROGRESS && errno != EINTR) {
        close(fd);
        return -1;
    }
    int error = 0;
    socklen_t len = sizeof error;
    if (!wait_writable(fd, Clock::now() + std::chrono::milliseconds(timeout_ms)) ||
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0 || error != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

std::string sstp_request(std::string_view sender, std::string_view script,
                         std::string_view option) {
    std::string head = "SEND SSTP/1.0\r\nSender: ";
    append_clean(head, sender, kMaxField);
    head += "\r\nScript: ";
    std::string tail = "\\e\r\nOption: ";
    append_clean(tail, option, kMaxField);
    tail += "\r\n\r\n";
    std::string out = std::move(head);
    append_clean(out, script, kSstpMaxRequest - out.size() - tail.size(), true);
    out += tail;
    return out;
}

std::vector<uint16_t> sstp_ports() {
    const char* env = std::getenv("TOLVEN_SSTP_PORTS");
    if (!env) return {9801, 11000};
    std::vector<uint16_t> ports;
    std::string_view rest = env;
    while (!rest.empty() && ports.size() < kSstpMaxPorts) {
        size_t comma = rest.find(',');
        std::string entry(rest.substr(0, comma));
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
        char* end = nullptr;
        long n = std::strtol(entry.c_str(), &end, 10);
        if (!entry.empty() && *end == '\0' && n >= 1 && n <= 65535)
            ports.push_back(static_cast<uint16_t>(n));
    }
    return ports;
}

bool sstp_send_request(uint16_t port, std::string_view request, int timeout_ms) {
    int fd = connect_loopback(port, timeout_ms);
    if (fd < 0) return false;
    // The request is small enough for the socket's buffer: a mascot that accepts and never
    // reads still gets it at once, and one whose buffer is full costs at most the bound.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    size_t sent = 0;
    bool ok = true;
    while (ok && sent < request.size()) {
        ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n > 0)
            sent += static_cast<size_t>(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            ok = wait_writable(fd, deadline);
        else
            ok = false;
    }
    close(fd);
    return ok;
}

bool sstp_send(std::string_view script) {
    const std::string request = sstp_request("TOLVEN", script);
    for (uint16_t port : sstp_ports())
        if (sstp_send_request(port, request)) return true;
    return false;
}

} // namespace tolven
