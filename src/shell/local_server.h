// The open service other programs use to hand a path to a running viewer: a per-user local
// socket named for the service "TOLVEN". A client sends the execute text followed by a line
// feed (or closes its side); the answer is "ACK\n" or "NOTPROCESSED\n". Besides the open
// request, "[close()]" asks the viewer to close (the uninstaller sends it).
#pragma once

#include <functional>
#include <memory>
#include <string>

class QLocalServer;

namespace tolven::shell {

// The socket name of the service for this user: "TOLVEN" in the user's runtime folder, or
// "TOLVEN-<uid>" in the temporary folder when there is none.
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
    std::unique_ptr<QLocalServer> server_;
    std::function<void(const std::string&)> open_;
    std::function<void()> close_;
    std::function<void(const char*)> trace_;
};

// Client side: sends `text` to the service and waits up to `timeout_ms` for the answer.
// The answer line without its line feed, or empty when no viewer answered.
std::string send_open_command(const std::string& text, int timeout_ms = 3000,
                              const std::string& name = {});

} // namespace tolven::shell
