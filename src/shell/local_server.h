// The open service other programs use to hand a path to a running viewer: a per-user local
// socket named for the service "TOLVEN". A client sends the execute text followed by a line
// feed (or closes its side); the answer is "ACK\n" or "NOTPROCESSED\n". Besides the open
// request, "[close()]" asks the viewer to close (the uninstaller sends it).
//
// Strangers' programs may connect too (any process of the user): a connection that has not
// sent its request within 2 s is closed, at most 16 are served at once (more are closed on
// arrival), and a server that lost its socket listens again.
#pragma once

#include <functional>
#include <memory>
#include <string>

class QLocalServer;
class QTimer;

namespace tolven::shell {

// Connections served at once, and how long one may stay without a finished request.
inline constexpr int kMaxServiceConnections = 16;
inline constexpr int kServiceIdleMs = 2000;

// The socket path of the service for this user: "TOLVEN" in $XDG_RUNTIME_DIR when that is a
// private folder of the user, else in the private folder "tolven-run-<uid>" of $TMPDIR (else
// /tmp), made with mode 0700 and used only while it is the user's own and private. Empty
// when there is no such place (then there is no service).
std::string service_name();

class LocalServer {
  public:
    // `open` receives the path of every well-formed open request, `close` the close request.
    LocalServer(std::function<void(const std::string&)> open, std::function<void()> close = {});
    ~LocalServer();

    // Starts listening under `name` (service_name() when empty). A name another live viewer
    // already serves is left to it; a stale socket file is replaced. False when not listening.
    bool start(const std::string& name = {});
    void stop();
    bool listening() const;

    // Where the service's debug traces go (none: nowhere).
    void set_trace(std::function<void(const char*)> trace) { trace_ = std::move(trace); }

  private:
    bool listen();

    std::unique_ptr<QLocalServer> server_;
    std::unique_ptr<QTimer> watchdog_; // listens again when the socket was lost
    std::shared_ptr<int> live_;        // connections being served
    std::string name_;
    std::function<void(const std::string&)> open_;
    std::function<void()> close_;
    std::function<void(const char*)> trace_;
};

// Client side: sends `text` to the service and waits up to `timeout_ms` for the answer.
// The answer line without its line feed, or empty when no viewer answered.
std::string send_open_command(const std::string& text, int timeout_ms = 3000,
                              const std::string& name = {});

} // namespace tolven::shell
