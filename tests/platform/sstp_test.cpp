// The desktop-mascot client: the request it builds for hostile texts, and its delivery to
// listeners on loopback ports that the test picks.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sstp.h"
#include "support/loopback_listener.h"

namespace tolven::test {
namespace {

const std::string kHead = "SEND SSTP/1.0\r\nSender: TOLVEN\r\nScript: ";
const std::string kTail = "\\e\r\nOption: \r\n\r\n";

TEST(SstpRequest, HostileTextsStayInsideTheScriptLine) {
    struct Case {
        const char* name;
        std::string text;
        std::string script; // what the Script line carries
    } cases[] = {
        {"plain", "abc", "abc"},
        {"line breaks of every kind", "a\r\nb\nc\rd\n", "a\\nb\\nc\\nd\\n"},
        {"a request of its own", "x\r\n\r\nSEND SSTP/1.0\r\nSender: evil",
         "x\\n\\nSEND SSTP/1.0\\nSender: evil"},
        {"other control bytes", std::string("a\x01\tb\x1b[0m\x7f\0c", 11), "ab[0mc"},
        {"double-byte characters", "\x82\xa0\x88\x9f", "\x82\xa0\x88\x9f"},
        {"a trail byte that is a backslash", "\x95\x5c", "\x95\x5c"},
        {"a lead byte without its trail", "ab\x82", "ab"},
        {"a lead byte before a line break", "\x82\nz", "\\nz"},
        {"a backslash is text, not a command", "x\\-y\\e", "x\\\\-y\\\\e"},
        {"a percent sign is text, not a variable", "100%username%", "100\\%username\\%"},
        {"a backslash as a trail byte stays one", "\x95\x5c\\", "\x95\x5c\\\\"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sstp_request("TOLVEN", c.text), kHead + c.script + kTail);
    }
    EXPECT_EQ(sstp_request("TOLVEN", "abc", "opt\r\nX: y"),
              kHead + "abc\\e\r\nOption: opt\\nX: y\r\n\r\n");
}

TEST(SstpRequest, ALongTextIsCutAtACharacterBoundaryAndKeepsItsEnd) {
    const size_t room = kSstpMaxRequest - kHead.size() - kTail.size();
    struct Case {
        const char* name;
        std::string text;
        size_t lead, unit; // the script part is `lead` bytes, then whole units of `unit` bytes
    } cases[] = {
        {"single bytes", std::string(5000, 'x'), 0, 1},
        {"double-byte characters starting at an odd place",
         [] {
             std::string s = "x";
             for (int i = 0; i < 2500; ++i) s += "\x82\xa0";
             return s;
         }(),
         1, 2},
        {"line breaks", std::string(3000, '\n'), 0, 2},
        {"backslashes", std::string(3000, '\\'), 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string r = sstp_request("TOLVEN", c.text);
        ASSERT_LE(r.size(), kSstpMaxRequest);
        ASSERT_GE(r.size(), kSstpMaxRequest - 1);
        EXPECT_EQ(r.compare(0, kHead.size(), kHead), 0);
        EXPECT_EQ(r.compare(r.size() - kTail.size(), kTail.size(), kTail), 0);
        std::string script = r.substr(kHead.size(), r.size() - kHead.size() - kTail.size());
        EXPECT_LE(script.size(), room);
        EXPECT_EQ((script.size() - c.lead) % c.unit, 0u) << "a unit was split";
    }
}

using Listener = LoopbackListener;

uint16_t free_port() {
    return unused_loopback_port();
}

class SstpSend : public ::testing::Test {
  protected:
    void TearDown() override { unsetenv("TOLVEN_SSTP_PORTS"); }
    static void ports(const std::string& list) { setenv("TOLVEN_SSTP_PORTS", list.c_str(), 1); }
    // sstp_send's answer and how long it took in milliseconds.
    static bool timed_send(const std::string& text, long* ms) {
        auto t0 = std::chrono::steady_clock::now();
        bool ok = sstp_send(text);
        *ms = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now() - t0)
                                    .count());
        return ok;
    }
};

TEST_F(SstpSend, ThePortsComeFromTheEnvironmentWhenItNamesThem) {
    EXPECT_EQ(sstp_ports(), (std::vector<uint16_t>{9801, 11000}));
    ports("abc,12, 13,0,70000,,14x,15");
    EXPECT_EQ(sstp_ports(), (std::vector<uint16_t>{12, 13, 15}));
    ports("");
    EXPECT_EQ(sstp_ports(), std::vector<uint16_t>{});
    EXPECT_FALSE(sstp_send("abc")) << "no port, no mascot";
    ports("1,2,3,4,5,6,7,8,9,10");
    EXPECT_EQ(sstp_ports().size(), kSstpMaxPorts);
}

TEST_F(SstpSend, TheRequestArrivesExactlyOnTheFirstPortThatTakesIt) {
    Listener first, second;
    ports(std::to_string(first.port) + "," + std::to_string(second.port));
    EXPECT_TRUE(sstp_send("abc"));
    EXPECT_EQ(first.take(),
              "SEND SSTP/1.0\r\nSender: TOLVEN\r\nScript: abc\\e\r\nOption: \r\n\r\n");
    EXPECT_EQ(second.take(50), "") << "one mascot speaks each text once";

    // With nobody on the first port, the second gets it; hostile bytes arrive cleaned.
    ports(std::to_string(free_port()) + "," + std::to_string(second.port));
    EXPECT_TRUE(sstp_send("one\r\ntwo\x01"));
    EXPECT_EQ(second.take(), kHead + "one\\ntwo" + kTail);

    // A long text arrives as one whole request of at most 2048 bytes.
    EXPECT_TRUE(sstp_send(std::string(5000, 'y')));
    std::string got = second.take();
    EXPECT_LE(got.size(), kSstpMaxRequest);
    EXPECT_GE(got.size(), kSstpMaxRequest - 1);
    EXPECT_EQ(got.substr(got.size() - kTail.size()), kTail);
}

TEST_F(SstpSend, NoListenerMeansNotDeliveredAtOnce) {
    ports(std::to_string(free_port()) + "," + std::to_string(free_port()));
    long ms = 0;
    EXPECT_FALSE(timed_send("abc", &ms));
    EXPECT_LT(ms, 2 * kSstpTimeoutMs + 1000); // refused at once; far below the bound
}

// A mascot that never reads still gets the request (it fits the socket's buffer), and one
// whose queue of connections is full and never answers costs at most the bound per port.
TEST_F(SstpSend, AListenerThatNeverReadsOrAnswersCannotHoldTheCall) {
    Listener silent;
    ports(std::to_string(silent.port));
    long ms = 0;
    EXPECT_TRUE(timed_send(std::string(5000, 'z'), &ms));
    EXPECT_LT(ms, 2 * kSstpTimeoutMs + 1000);

    Listener full(0);
    std::vector<int> fillers;
    for (int i = 0; i < 8; ++i) {
        int c = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(full.port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
        fillers.push_back(c);
    }
    ports(std::to_string(full.port) + "," + std::to_string(full.port));
    // Two ports, each bounded (whether the kernel still found room for this one or not).
    timed_send("abc", &ms);
    EXPECT_LT(ms, 2 * 2 * kSstpTimeoutMs + 1000);
    for (int c : fillers) close(c);
}

} // namespace
} // namespace tolven::test
