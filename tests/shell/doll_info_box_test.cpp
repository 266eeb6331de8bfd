// Doll information: the box's text for a loaded doll, and the text handed to a desktop mascot
// instead when one listens (no box then).
#include <QTcpServer>
#include <QTcpSocket>
#include <cstdlib>

#include "model/text.h"
#include "shell_fixture.h"

namespace tolven::shell::test {
namespace {

using tolven::test::Bytes;
using tolven::test::ScratchDir;

class DollInfoTest : public FrameTest {
  protected:
    ScratchDir dir;
    void open_doll() {
        dir.write("p.kcf", tolven::test::kiss_palette(24, 2, 1, Bytes(6, 9)));
        dir.write("a.cel", tolven::test::kiss_cel(8, 2, 2, 0, 0, {1, 1, 1, 1}));
        std::string cnf =
            dir.write("doll.cnf", std::string("(300,200)\n%p.kcf\n#1 a.cel\n$0 0,0\n"));
        ASSERT_TRUE(open_by_cmdline({cnf}));
    }
    void TearDown() override {
        setenv("TOLVEN_SSTP_PORTS", "", 1);
        FrameTest::TearDown();
    }
};

TEST_F(DollInfoTest, ShownInABoxWithoutAMascot) {
    make_frame(false);
    open_doll();
    frame->command(Command::kDollInfo);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "画面サイズ: 300 x 200\n色数: 2\nセル数: 1\nKISS/GS1");
    EXPECT_EQ(boxes[0].kind, kBoxInfo);
}

TEST_F(DollInfoTest, SaidByTheMascotWhenOneListens) {
    QTcpServer mascot;
    ASSERT_TRUE(mascot.listen(QHostAddress::LocalHost));
    setenv("TOLVEN_SSTP_PORTS", std::to_string(mascot.serverPort()).c_str(), 1);
    make_frame(true);
    open_doll();
    frame->command(Command::kDollInfo);
    EXPECT_TRUE(boxes.empty()) << "the mascot took it";
    ASSERT_TRUE(mascot.waitForNewConnection(2000));
    QTcpSocket* s = mascot.nextPendingConnection();
    ASSERT_NE(s, nullptr);
    QByteArray got;
    while (s->state() == QAbstractSocket::ConnectedState && s->waitForReadyRead(1000))
        got += s->readAll();
    got += s->readAll();
    const std::string request = got.toStdString();
    EXPECT_EQ(request.rfind("SEND SSTP/1.0\r\n", 0), 0u) << request;
    // The text in the menus' language (English here, as the box would say it), lines joined by
    // the mascot's "\n".
    const std::string script = "Script: Screen size: 300 x 200\\nColors: 2\\nCels: 1\\nKISS/GS1";
    EXPECT_NE(request.find(script), std::string::npos) << request;
}

} // namespace
} // namespace tolven::shell::test
