// The open service: execute texts with bare and quoted paths reach the frame's open.
#include <QTest>
#include <thread>

#include "model/doll.h"
#include "model/text.h"
#include "shell/local_server.h"
#include "shell/shell_state.h"
#include "shell_fixture.h"

namespace tolven::shell::test {
namespace {

using tolven::test::ScratchDir;

struct Reply {
    std::string answer;
    bool done = false;
};

// Sends from another thread while this one runs the event loop.
std::string send(const std::string& name, const std::string& text) {
    Reply r;
    std::thread t([&] {
        r.answer = send_open_command(text, 3000, name);
        r.done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return r.done; }, 5000));
    t.join();
    return r.answer;
}

TEST_F(FrameTest, ServiceAnswersAndHandsThePathOn) {
    ScratchDir dir;
    std::vector<std::string> got;
    LocalServer server([&got](const std::string& p) { got.push_back(p); });
    std::string name = dir.path + "/svc";
    ASSERT_TRUE(server.start(name));
    EXPECT_EQ(send(name, "[open(/a/b.lzh)]"), "ACK");
    EXPECT_EQ(send(name, "[open(\"/my dolls/say \"\"hi\"\".cnf\")]"), "ACK");
    EXPECT_EQ(send(name, "[open /a/b.lzh)]"), "NOTPROCESSED");
    EXPECT_EQ(send(name, "[close()]"), "NOTPROCESSED"); // no close handler given
    EXPECT_TRUE(QTest::qWaitFor([&] { return got.size() >= 2; }, 2000));
    EXPECT_EQ(got, (std::vector<std::string>{"/a/b.lzh", "/my dolls/say \"hi\".cnf"}));
    // A second server under the same live name leaves the service to the first.
    LocalServer second([](const std::string&) {});
    EXPECT_FALSE(second.start(name));
}

TEST_F(FrameTest, ServiceOpensTheRealDollInTheFrame) {
    std::vector<RealDoll> dolls = real_dolls();
    TOLVEN_SKIP_WITHOUT_DOLLS(dolls);
    ScratchDir dir;
    Frame& f = make_frame();
    std::string name = dir.path + "/svc";
    ASSERT_TRUE(f.start_open_service(name));
    EXPECT_EQ(send(name, "[open(" + dolls[0].archive + ")]"), "ACK");
    EXPECT_TRUE(QTest::qWaitFor([this] { return shell.doll_loaded; }, 5000));
    EXPECT_TRUE(ascii_iequal(shell.shown_name, dolls[0].cnf));
    EXPECT_EQ(send(name, "[open(\"" + dolls[5].archive + "\")]"), "ACK");
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return ascii_iequal(shell.shown_name, dolls[5].cnf); }, 5000));
    EXPECT_TRUE(ascii_iequal(f.windowTitle().toStdString(), dolls[5].cnf + " - TOLVEN"));
}

} // namespace
} // namespace tolven::shell::test
