// play PATH [--cnf NAME] [--debug] [--set N] [--group G] [--ms N] [--trace] [--trace-alarms]
//      [--frames DIR --every MS] [--dump OUT.json] [--render OUT.png] [--audio] [--mascot]
//
// Opens the doll as the viewer does (first used set, "initialize", "version", the first
// composite, "begin", "set"), optionally changes set and palette group as the menu commands
// do, runs the alarms and collisions on the virtual clock through the first N milliseconds
// (every alarm due at or before N fires, at exactly its due time), and writes the final doll
// state and picture. With --trace-alarms each fired alarm prints "<due ms> alarm <number>",
// the due time counted from the start; with --frames the picture is written as
// DIR/frame-NNNNNN.png at 0, MS, 2 MS ... up to N milliseconds (frame k shows the doll after
// every alarm due at or before k x MS). --move, --key, --key-down and --key-up (play_pointer.h)
// run in order with the other gestures. --dump also gives the scripts' level and their
// variables' values. --trace prints each event handler that runs and each
// action carried out ("event press(#3)", "action map("a.cel")"), each variable change
// ("variable A = 5"), label call ("call gosub(2)", "jump goto(2)") and branch ("branch
// ifequal(A,5) taken"), the doll's debug texts, and
// each sound, music and mascot request as a line ("sound NAME", "music NAME", "stop music",
// "mascot TEXT"), all on standard output in the order they happen. With --audio
// the sounds play through the real mixer, the clock keeps pace with real time, and the doll
// is closed at the end as the viewer closes it ("end", its sounds played out, at most 10 s);
// with --mascot texts go to a desktop mascot.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "cli/commands.h"
#include "cli/dump.h"
#include "cli/open_doll.h"
#include "cli/paint_png.h"
#include "cli/play_host.h"
#include "cli/play_pointer.h"
#include "fkiss/alarms.h"
#include "fkiss/runtime.h"
#include "fkiss/set_switch.h"
#include "fkiss/startup.h"
#include "fkiss/virtual_loop.h"
#include "model/doll.h"
#include "model/doll_info.h"
#include "model/text.h"
#include "platform/headless_host.h"
#include "platform/tempdir.h"
#include "play/stage.h"
#include "render/blit.h"
#include "render/gamma.h"
#include "render/offscreen.h"
#include "render/palette.h"
#include "render/scale.h"
#include "render/scaled_paint.h"
#include "render/view_state.h"

namespace tolven::cli {

namespace {

const char kUsage[] =
    "usage: tolven-cli play PATH [--cnf NAME] [--debug] [--set N] [--group G] [--ms N]\n"
    "                  [--trace] [--trace-alarms] [--frames DIR --every MS]\n"
    "                  [--dump OUT.json] [--render OUT.png] [--audio] [--mascot]\n"
    "                  [--click X,Y] [--drag X1,Y1:X2,Y2[:...]] [--shift] [--right X,Y]\n"
    "                  [--move X,Y] [--key KEY] [--key-down KEY] [--key-up KEY]\n";

struct PlayArgs {
    int set = -1;
    int group = -1;
    long ms = 0;
    bool trace = false;
    bool trace_alarms = false;
    bool audio = false;
    bool mascot = false;
    std::string frames;
    long every = 0;
    std::string dump;
    std::string render;
};

bool parse_long(const std::string& s, long lo, long hi, long& v) {
    char* end = nullptr;
    long n = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end || n < lo || n > hi) return false;
    v = n;
    return true;
}

bool parse_play_args(const std::vector<std::string>& rest, PlayArgs& a) {
    for (size_t i = 0; i < rest.size(); ++i) {
        const std::string& k = rest[i];
        long v = 0;
        if (k == "--trace") {
            a.trace = true;
            continue;
        }
        if (k == "--trace-alarms") {
            a.trace_alarms = true;
            continue;
        }
        if (k == "--audio" || k == "--mascot") {
            (k == "--audio" ? a.audio : a.mascot) = true;
            continue;
        }
        if (i + 1 >= rest.size()) return false;
        const std::string& value = rest[++i];
        if (k == "--set" && parse_long(value, 0, kSets - 1, v))
            a.set = static_cast<int>(v);
        else if (k == "--group" && parse_long(value, 0, kGroups - 1, v))
            a.group = static_cast<int>(v);
        else if (k == "--ms" && parse_long(value, 0, 0x7FFFFFFF, v))
            a.ms = v;
        else if (k == "--every" && parse_long(value, 1, 0x7FFFFFFF, v))
            a.every = v;
        else if (k == "--frames" && !value.empty())
            a.frames = value;
        else if (k == "--dump")
            a.dump = value;
        else if (k == "--render")
            a.render = value;
        else
            return false;
    }
    // Frames need their spacing, and a spacing means nothing without frames.
    return a.frames.empty() == (a.every == 0);
}

bool write_text(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

// What the view paints at 100 % as red-green-blue rows, written as PNG.
bool write_picture(const Stage& st, const std::string& path) {
    const Offscreen& off = st.offscreen;
    if (!off.first_row) {
        std::fprintf(stderr, "tolven-cli: no picture for a %d x %d playfield\n", st.doll.map_width,
                     st.doll.map_height);
        return false;
    }
    Rect window{0, 0, off.width, off.height};
    PaintPlan plan = paint_plan(window, 4, 0, 0, off.width, off.height, off.depth, true);
    std::string error;
    if (!write_painted_png(st, path, plan, error)) {
        std::fprintf(stderr, "tolven-cli: %s\n", error.c_str());
        return false;
    }
    return true;
}

// The trace on standard output: whether the last text left its line open (a debug text need
// not end its line).
struct TraceOut {
    bool line_open = false;
};

// The doll's trace sink, writing to standard output for the run's TraceOut.
void trace_to_stdout(TraceOut& out, const char* text) {
    std::fputs(terminal_trace(text).c_str(), stdout);
    if (*text) out.line_open = text[std::strlen(text) - 1] != '\n';
}

// A line of the script author's trace, on a line of its own.
void script_line(TraceOut& out, const std::string& line) {
    if (out.line_open) std::fputc('\n', stdout);
    std::fputs(terminal_trace(line).c_str(), stdout);
    std::fputc('\n', stdout);
    out.line_open = false;
}

// Runs the virtual clock through `ms` after `start`, writing a frame every `every`
// milliseconds into `dir` when one is given. False when a frame cannot be written.
bool run_clock(Stage& st, HeadlessHost& host, uint32_t start, const PlayArgs& args) {
    if (args.frames.empty() && args.audio) {
        // Someone is listening: the virtual clock follows the real one.
        const auto t0 = std::chrono::steady_clock::now();
        for (long t = 0; t <= args.ms; t += 10) {
            virtual_run_through(st, host, start + static_cast<uint32_t>(t));
            std::fflush(stdout);
            std::this_thread::sleep_until(t0 + std::chrono::milliseconds(t));
        }
        return true;
    }
    if (args.frames.empty()) {
        if (args.ms > 0) virtual_run_through(st, host, start + static_cast<uint32_t>(args.ms));
        return true;
    }
    std::error_code ec;
    std::filesystem::create_directories(args.frames, ec);
    long index = 0;
    for (long t = 0; t <= args.ms; t += args.every, ++index) {
        virtual_run_through(st, host, start + static_cast<uint32_t>(t));
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%06ld.png", index);
        if (!write_picture(st, args.frames + name)) return false;
    }
    if (args.ms > 0) virtual_run_through(st, host, start + static_cast<uint32_t>(args.ms));
    return true;
}

// The doll as dump writes it, with the level its scripts need and their variables' values.
std::string dump_played_json(const Stage& st, const OpenResult& r) {
    JsonWriter j;
    j.begin_object();
    dump_doll_members(j, st.doll, r);
    const ScriptTables& t = st.doll.script_tables;
    // The level the scripts need ("2.1", "4"), null for a doll without scripts.
    if (t.level > 0)
        j.key("fkiss_level").value(fkiss_level_text(t.level));
    else
        j.key("fkiss_level").null();
    j.key("variables").begin_object();
    for (size_t i = 0; i < t.variables.size(); ++i)
        j.key(t.variables[i])
            .value(static_cast<int64_t>(i < st.runtime.vars.size() ? st.runtime.vars[i] : 0));
    j.end_object();
    j.end_object();
    return j.text();
}

} // namespace

void play_usage(FILE* out) {
    std::fputs(kUsage, out);
}

int cmd_play(int argc, char** argv) {
    OpenRequest req;
    std::vector<std::string> rest;
    PlayArgs args;
    PointerScript pointer;
    if (!parse_open_args(argc, argv, req, rest) || !play_pointer_parse(rest, pointer) ||
        !parse_play_args(rest, args)) {
        play_usage(stderr);
        return 2;
    }
    // A run that lasts makes its private folder at once (and with it its signal handling).
    if (req.extract_dir.empty()) req.extract_dir = private_temp_dir();
    TraceOut trace_out; // outlives the stage, whose sinks write to it
    PlayHost host(args.trace, args.audio, args.mascot);
    Stage stage(host);
    Doll& doll = stage.doll;
    OpenResult r = open_doll(req, doll);
    for (const LoadMessage& m : r.messages) std::fprintf(stderr, "%s\n", format_message(m).c_str());
    if (r.status == 2) return 2;

    doll.trace_sink =
        args.trace ? Sink([&trace_out](const char* text) { trace_to_stdout(trace_out, text); })
                   : Sink{};
    // The script author's trace: every handler run and action carried out, in one stream
    // with the doll's debug texts and the sound lines.
    if (args.trace)
        stage.runtime.script_trace = [&trace_out](const std::string& line) {
            script_line(trace_out, line);
        };
    const uint32_t start = host.clock_ms(); // the virtual clock when the doll was opened
    fkiss_seed_random(stage.runtime, start);
    stage.alarms_on = true;
    stage.collisions_on = true;
    if (args.trace_alarms)
        stage.alarms.on_fired = [start, &trace_out](int32_t number, uint32_t due) {
            script_line(trace_out,
                        std::to_string(due - start) + " alarm " + std::to_string(number));
        };
    gamma_table_build(stage, true);
    scaler_24_select(stage);
    select_blits(stage, true);

    stage_start(stage, true);
    if (args.set >= 0) show_set(stage, args.set);
    if (args.group >= 0) show_group(stage, args.group);
    play_pointer_run(stage, host, pointer, start);
    bool frames_ok = run_clock(stage, host, start, args);
    std::fflush(stdout);

    int status = frames_ok ? r.status : 2;
    if (!args.dump.empty() && !write_text(args.dump, dump_played_json(stage, r) + "\n")) {
        std::fprintf(stderr, "tolven-cli: cannot write %s\n", args.dump.c_str());
        status = 2;
    }
    if (!args.render.empty() && !write_picture(stage, args.render)) status = 2;
    if (args.audio) {
        doll_stop(stage);
        std::fflush(stdout);
    }
    return status;
}

} // namespace tolven::cli
