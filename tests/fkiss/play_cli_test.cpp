// tolven-cli play and the scripts in dump --json.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "script_doll.h"
#include "support/doll_files.h"
#include "support/loopback_listener.h"
#include "support/sound_files.h"

namespace tolven::test {
namespace {
using tolven::test::file_bytes;

class PlayCli : public ScriptTest {
  protected:
    void SetUp() override {
        ScriptTest::SetUp();
        load(";@begin() debug(\"begin \")\n;@set(0) debug(\"set0 \")\n"
             ";@set(2) debug(\"set2 \")\n;@col(3) debug(\"col3 \")\n"
             ";@initialize() unmap(\"a.cel\")\n;@in(#0,\"b.cel\") map(#1)\n");
    }
    std::string cli(const std::string& args, int* status) {
        return run_capture(std::string(TOLVEN_CLI) + " " + args + " 2>/dev/null", status);
    }
};

TEST_F(PlayCli, RunsTheStartUpEventsAndTheMenuChangesWithTheirTraces) {
    int status = -1;
    std::string json = dir.path + "/out.json";
    std::string out =
        cli("play '" + dir.path + "' --cnf test.cnf --set 2 --trace --ms 100 --dump '" + json +
                "' --render '" + dir.path + "/out.png'",
            &status);
    EXPECT_EQ(status, 0);
    // Each handler and action is traced; each "debug" text is offered to a mascot first, none
    // takes it, so it is traced too.
    EXPECT_EQ(out, "event initialize()\naction unmap(\"a.cel\")\n"
                   "event begin()\naction debug(\"begin \")\nmascot begin \nbegin \n"
                   "event set(0)\naction debug(\"set0 \")\nmascot set0 \nset0 \n"
                   "event set(2)\naction debug(\"set2 \")\nmascot set2 \nset2 \n"
                   "event col(3)\naction debug(\"col3 \")\nmascot col3 \ncol3 ");
    std::string dump = file_bytes(json);
    EXPECT_NE(dump.find("\"name\":\"a.cel\""), std::string::npos) << dump;
    // The initialize handler unmapped a.cel, the first cel listed.
    size_t a = dump.find("\"name\":\"a.cel\"");
    size_t unmapped = dump.find("\"unmapped\"", a);
    ASSERT_NE(unmapped, std::string::npos);
    EXPECT_EQ(dump.compare(unmapped, 15, "\"unmapped\":true"), 0);
    EXPECT_TRUE(std::ifstream(dir.path + "/out.png").good());
}

TEST_F(PlayCli, DumpListsEventsAndExtendedEventsWithTheirActions) {
    int status = -1;
    std::string dump = cli("dump --json '" + dir.path + "' --cnf test.cnf", &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(dump.find("\"events\":[{\"keyword\":\"begin\",\"code\":259,\"target\":null,"
                        "\"actions\":[{\"keyword\":\"debug\",\"code\":533,\"arg\":\"begin \","
                        "\"second\":null,\"value1\":0,\"value2\":0}]}"),
              std::string::npos)
        << dump;
    EXPECT_NE(dump.find("\"extended_events\":[{\"keyword\":\"in\",\"code\":398,\"target\":0,"
                        "\"second\":\"b.cel\",\"actions\":[{\"keyword\":\"map\",\"code\":536,"
                        "\"arg\":1,\"second\":null,\"value1\":0,\"value2\":0}]}]"),
              std::string::npos)
        << dump;
}

// A doll with sounds, music and a text in "begin" and a sound in "end"; the wave lasts a
// quarter of a second.
class PlaySoundCli : public PlayCli {
  protected:
    void SetUp() override {
        PlayCli::SetUp();
        dir.write("x.wav", wave_file(kTestRate / 4));
        dir.write("m.mid", midi_file());
        dir.write("n.mid", midi_file());
        load(";@begin() sound(\"X.WAV\") music(\"m.mid\") music(\"n.mid\") "
             "debug(\"hi\\nthere\") sound(\"missing.wav\") sound(\"../x.wav\")\n"
             ";@end() sound(\"x.wav\")\n");
    }
    std::string play(const std::string& env, const std::string& options, int* status) {
        return run_capture(env + " " + TOLVEN_CLI + " play '" + dir.path + "' --cnf test.cnf " +
                               options + " 2>&1",
                           status);
    }
};

TEST_F(PlaySoundCli, TraceShowsEverySoundMusicAndMascotRequest) {
    int status = -1;
    std::string out = play("", "--trace", &status);
    EXPECT_EQ(status, 0);
    // Names that were not found or lie outside the doll ask for nothing. The script author's
    // lines ("event", "action") come in the same stream, each on a line of its own.
    EXPECT_EQ(out, "event begin()\naction sound(\"X.WAV\")\nsound x.wav\naction music(\"m.mid\")\n"
                   "music m.mid\naction music(\"n.mid\")\nstop music\nmusic n.mid\n"
                   "action debug(\"hi\\nthere\")\nmascot hi\\nthere\nhi\nthere\n"
                   "action sound(\"missing.wav\")\naction sound(\"../x.wav\")\n");
}

TEST_F(PlaySoundCli, AudioPlaysThroughTheDeviceAndTheEndSoundsPlayOut) {
    int status = -1;
    const std::string raw = dir.path + "/out.raw";
    std::string out =
        play("SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + raw + "'", "--audio --ms 600", &status);
    EXPECT_EQ(status, 0) << out;
    // The wave of "begin" and the one of "end", a quarter of a second each, and the music.
    std::vector<bool> frames = loud_frames(raw);
    EXPECT_GT(count_loud(frames), static_cast<size_t>(kTestRate / 2)) << out;
}

TEST_F(PlaySoundCli, WithoutAudioTheDollPlaysOnAfterOneLine) {
    int status = -1;
    std::string out = play("SDL_AUDIODRIVER=no-such-driver", "--audio --trace --ms 50", &status);
    EXPECT_EQ(status, 0);
    size_t line = out.find("tolven-cli: audio: no device");
    ASSERT_NE(line, std::string::npos) << out;
    EXPECT_EQ(out.find("no device", line + 30), std::string::npos) << "one line only: " << out;
    // The script ran on past its sounds, and "end" ran when the doll closed.
    EXPECT_NE(out.find("hi\nthere"), std::string::npos) << out;
    size_t first = out.find("sound x.wav");
    ASSERT_NE(first, std::string::npos) << out;
    EXPECT_NE(out.find("sound x.wav", first + 1), std::string::npos) << out;
    // Music that never started is not stopped.
    EXPECT_EQ(out.find("stop music"), std::string::npos) << out;
}

TEST_F(PlaySoundCli, MascotHandsTheTextsToTheSstpClient) {
    LoopbackListener mascot;
    int status = -1;
    std::string out =
        play("TOLVEN_SSTP_PORTS=" + std::to_string(mascot.port), "--mascot --trace", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out.find("\nhi\nthere"), std::string::npos) << "a delivered text is not traced";
    EXPECT_EQ(mascot.take(),
              "SEND SSTP/1.0\r\nSender: TOLVEN\r\nScript: hi\\nthere\\e\r\nOption: \r\n\r\n");
}

TEST_F(PlayCli, RefusesBadOptions) {
    int status = -1;
    cli("play '" + dir.path + "' --set 10", &status);
    EXPECT_EQ(status, 2);
    cli("play '" + dir.path + "' --frobnicate", &status);
    EXPECT_EQ(status, 2);
}

} // namespace
} // namespace tolven::test
