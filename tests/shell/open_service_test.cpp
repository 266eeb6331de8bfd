// The open service against clients that misbehave: idle connections are closed after 2 s, no
// more than 16 are served at once, a flood leaves the service listening, a request without
// its line feed is answered when the client ends its sending, and the socket lives only in a
// private folder.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/local_server.h"
#include "shell_fixture.h"

namespace tolven::shell::test {
namespace {

namespace fs = std::filesystem;
using tolven::test::ScratchDir;

// A client as any program could be: a raw, non-blocking socket.
int connect_raw(const std::string& path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// What the server sent before closing, running the event loop meanwhile; `closed` tells
// whether it closed within `ms`.
std::string read_all(int fd, int ms, bool* closed = nullptr) {
    std::string got;
    QElapsedTimer t;
    t.start();
    if (closed) *closed = false;
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        char buf[256];
        ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) {
            got.append(buf, static_cast<size_t>(n));
        } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            if (closed) *closed = true;
            break;
        }
    }
    return got;
}

void run_events(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

class OpenServiceTest : public FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        name = dir.path + "/svc";
        server = std::make_unique<LocalServer>([this](const std::string& p) { got.push_back(p); });
        ASSERT_TRUE(server->start(name));
    }
    void TearDown() override {
        server.reset();
        FrameTest::TearDown();
    }
    ScratchDir dir;
    std::string name;
    std::unique_ptr<LocalServer> server;
    std::vector<std::string> got;
};

TEST_F(OpenServiceTest, ARequestWithoutLineFeedIsAnsweredWhenTheClientStopsSending) {
    int fd = connect_raw(name);
    ASSERT_GE(fd, 0);
    const char req[] = "[open(/a/b.lzh)]";
    ASSERT_EQ(::send(fd, req, sizeof req - 1, 0), ssize_t(sizeof req - 1));
    ::shutdown(fd, SHUT_WR);
    EXPECT_EQ(read_all(fd, 3000), "ACK\n");
    ::close(fd);
    run_events(50);
    EXPECT_EQ(got, std::vector<std::string>{"/a/b.lzh"});
}

TEST_F(OpenServiceTest, IdleConnectionsAreClosedAfterTwoSeconds) {
    int silent = connect_raw(name);
    int partial = connect_raw(name);
    ASSERT_GE(silent, 0);
    ASSERT_GE(partial, 0);
    ASSERT_EQ(::send(partial, "[open(/x", 8, 0), 8);
    bool closed = false;
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(read_all(silent, 5000, &closed), "");
    EXPECT_TRUE(closed);
    // Closed by the idle timer, not at once: the bound is loose because a loaded machine
    // may run this process late after the connects above.
    EXPECT_GE(t.elapsed(), kServiceIdleMs / 2);
    EXPECT_LT(t.elapsed(), kServiceIdleMs + 1500);
    EXPECT_EQ(read_all(partial, 1000, &closed), "");
    EXPECT_TRUE(closed) << "half a request is not waited for";
    EXPECT_TRUE(got.empty());
    ::close(silent);
    ::close(partial);
}

TEST_F(OpenServiceTest, AFloodIsCappedAndTheServiceStaysUp) {
    // Far more idle clients than are served: the extra ones are closed at once.
    std::vector<int> flood;
    for (int i = 0; i < 200; ++i) {
        int fd = connect_raw(name);
        if (fd >= 0) flood.push_back(fd);
        if (i % 20 == 0) run_events(5);
    }
    run_events(300);
    int open_ones = 0;
    for (int fd : flood) {
        char c;
        ssize_t n = ::recv(fd, &c, 1, MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) ++open_ones;
    }
    EXPECT_LE(open_ones, kMaxServiceConnections + 1) << "one may still wait to be accepted";
    EXPECT_GT(flood.size(), size_t(kMaxServiceConnections));
    EXPECT_TRUE(server->listening());
    // Once the idle ones have timed out, a real request is served.
    run_events(kServiceIdleMs + 300);
    for (int fd : flood) ::close(fd);
    int fd = connect_raw(name);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::send(fd, "[open(/ok.cnf)]\n", 16, 0), 16);
    EXPECT_EQ(read_all(fd, 3000), "ACK\n");
    ::close(fd);
    EXPECT_TRUE(server->listening());
}

// The service's socket path under a given environment, restored afterwards.
std::string name_with(const char* runtime, const std::string& tmp) {
    std::string old_runtime = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
    std::string old_tmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    bool had_runtime = std::getenv("XDG_RUNTIME_DIR") != nullptr;
    bool had_tmp = std::getenv("TMPDIR") != nullptr;
    if (runtime)
        ::setenv("XDG_RUNTIME_DIR", runtime, 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");
    ::setenv("TMPDIR", tmp.c_str(), 1);
    std::string n = service_name();
    if (had_runtime)
        ::setenv("XDG_RUNTIME_DIR", old_runtime.c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");
    if (had_tmp)
        ::setenv("TMPDIR", old_tmp.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    return n;
}

TEST(OpenServiceName, TheSocketLivesOnlyInAPrivateFolder) {
    ScratchDir runtime, tmp;
    ::chmod(runtime.path.c_str(), 0700);
    EXPECT_EQ(name_with(runtime.path.c_str(), tmp.path), runtime.path + "/TOLVEN");
    // Without a runtime folder: a private folder of our own, made 0700.
    const std::string own = tmp.path + "/tolven-run-" + std::to_string(::getuid());
    EXPECT_EQ(name_with(nullptr, tmp.path), own + "/TOLVEN");
    struct stat st {};
    ASSERT_EQ(::lstat(own.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // A runtime folder others may enter is not used; nor is a folder planted under our name
    // that others may write into, nor a link.
    ::chmod(runtime.path.c_str(), 0755);
    EXPECT_EQ(name_with(runtime.path.c_str(), tmp.path), own + "/TOLVEN");
    ::chmod(own.c_str(), 0777);
    EXPECT_EQ(name_with(nullptr, tmp.path), "");
    fs::remove(own);
    ScratchDir elsewhere;
    ::chmod(elsewhere.path.c_str(), 0700);
    fs::create_directory_symlink(elsewhere.path, own);
    EXPECT_EQ(name_with(nullptr, tmp.path), "");
}

} // namespace
} // namespace tolven::shell::test
