// The viewer's sound and its desktop mascot: the View menu's Sound item, a doll's sounds
// reaching the audio device (SDL's disk driver writes them into a file) with the "end" sound
// played out when the viewer closes, no audio device at all, and script texts handed to a
// mascot listening on a port the test picks.
#include <QEventLoop>
#include <QTimer>
#include <cstdlib>
#include <string>

#include "shell/menu_table.h"
#include "shell/shell_state.h"
#include "shell_fixture.h"
#include "support/loopback_listener.h"
#include "support/sound_files.h"

namespace tolven::shell::test {
namespace {

using enum Command;
using tolven::test::Bytes;
using tolven::test::ScratchDir;

void run_loop(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Restores the suite's environment (no real audio, no mascot) after each test.
class SoundFrameTest : public FrameTest {
  protected:
    void TearDown() override {
        FrameTest::TearDown();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("SDL_DISKAUDIOFILE");
        setenv("TOLVEN_SSTP_PORTS", "", 1);
    }
    // A doll whose "begin" plays a quarter of a second of tone and says `text`, and whose
    // "end" plays a second of tone.
    std::string sound_doll(const std::string& text = "hello") {
        dir.write("tone.wav", tolven::test::wave_file(tolven::test::kTestRate / 4));
        dir.write("bye.wav", tolven::test::wave_file(tolven::test::kTestRate));
        dir.write("a.cel", tolven::test::kiss_cel(8, 4, 4, 0, 0, Bytes(16, 1)));
        dir.write("pal.kcf", tolven::test::kiss_palette(24, 16, 1, Bytes(48, 9)));
        return dir.write("sound.cnf", "(64,48)\n%pal.kcf\n#0 a.cel :0\n$0 0,0\n;@EventHandler\n"
                                      ";@begin() sound(\"tone.wav\") debug(\"" +
                                          text + "\")\n;@end() sound(\"bye.wav\")\n");
    }
    // Opens the sound doll with the disk driver writing into `out`, lets it play and closes
    // the viewer; the frames the device got.
    std::vector<bool> play_through_disk(const std::string& out, bool sound_on) {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
        make_frame();
        if (!sound_on) frame->action(kSound)->trigger();
        EXPECT_TRUE(open_by_dialog(sound_doll()));
        run_loop(100);
        stage().host->wait_sounds(5000); // the sound of "begin" has played out, however busy
        run_loop(300);                   // and some silence follows it
        frame->close();
        frame.reset(); // the device closes with the viewer
        return tolven::test::loud_frames(out);
    }
    ScratchDir dir;
};

TEST_F(SoundFrameTest, SoundIsAViewToggleInBothLanguagesOnByDefault) {
    Frame& ja = make_frame(false);
    ASSERT_NE(ja.action(kSound), nullptr);
    EXPECT_EQ(ja.action(kSound)->text().toStdString(), "サウンド(&K)");
    Frame& en = make_frame(true);
    QAction* a = en.action(kSound);
    EXPECT_EQ(a->text().toStdString(), "Soun&d");
    EXPECT_TRUE(a->isCheckable());
    EXPECT_TRUE(a->isChecked());
    EXPECT_TRUE(shell.settings.sound);
    a->trigger();
    EXPECT_FALSE(shell.settings.sound);
    EXPECT_FALSE(a->isChecked());
    a->trigger();
    EXPECT_TRUE(shell.settings.sound);
}

TEST_F(SoundFrameTest, SoundsReachTheDeviceTheEndSoundPlaysOutAndSoundOffSilencesThem) {
    // The quarter second of "begin", then the whole second of "end": closing waited for it.
    std::vector<bool> heard = play_through_disk(dir.path + "/on.raw", true);
    EXPECT_NEAR(static_cast<double>(tolven::test::count_loud(heard)),
                tolven::test::kTestRate * 5 / 4, tolven::test::kTestRate / 50);
    EXPECT_EQ(tolven::test::bursts(heard, tolven::test::kTestRate / 10), 2);
    std::vector<bool> muted = play_through_disk(dir.path + "/off.raw", false);
    EXPECT_FALSE(muted.empty()) << "the device was open";
    EXPECT_EQ(tolven::test::count_loud(muted), 0u);
}

TEST_F(SoundFrameTest, WithoutAnyAudioTheDollOpensAndPlays) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    make_frame();
    ASSERT_TRUE(open_by_dialog(sound_doll()));
    EXPECT_EQ(trace, "hello\n") << "the script ran on past its sound";
    frame->action(kSet0)->trigger();
}

TEST_F(SoundFrameTest, ScriptTextsGoToAListeningMascotInsteadOfTheTrace) {
    tolven::test::LoopbackListener mascot;
    setenv("TOLVEN_SSTP_PORTS", std::to_string(mascot.port).c_str(), 1);
    make_frame();
    ASSERT_TRUE(open_by_dialog(sound_doll("hi there")));
    EXPECT_EQ(trace, "") << "delivered texts are not shown again";
    EXPECT_EQ(mascot.take(),
              "SEND SSTP/1.0\r\nSender: TOLVEN\r\nScript: hi there\\e\r\nOption: \r\n\r\n");
}

} // namespace
} // namespace tolven::shell::test
