// Stages share nothing: two stages in one process, and stages on several threads, give the
// same pictures and states as a stage run alone; tolven-cli's batch render writes the same
// bytes as its one-doll render. The project's own sample doll makes these tests run without
// the artists' dolls too (the ThreadSanitizer run of scripts/test relies on it).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fkiss/alarms.h"
#include "fkiss/parser.h"
#include "fkiss/set_switch.h"
#include "fkiss/virtual_loop.h"
#include "model/archive_choice.h"
#include "model/cnf.h"
#include "model/dollfile.h"
#include "platform/headless_host.h"
#include "platform/tempdir.h"
#include "play/hit_test.h"
#include "play/pointer.h"
#include "play/stage.h"
#include "support/doll_files.h"

namespace tolven {
namespace {
using tolven::test::file_bytes;
using tolven::test::real_doll_archives;

namespace fs = std::filesystem;

// One stage with its own host, holding one real doll.
struct Player {
    HeadlessHost host;
    Stage stage{host};
};

const std::string kSample = std::string(TOLVEN_SOURCE_DIR) + "/data/sample/sample.cnf";

// Reads a configuration file, or the first configuration of an archive, as the viewer does and
// starts the doll.
bool open_doll_path(Player& p, const std::string& path) {
    Doll& d = p.stage.doll;
    d.extract_dir = private_temp_subdir();
    std::string name;
    if (fs::path(path).extension() == ".cnf") {
        storage_push_front(d, fs::path(path).parent_path().c_str(), kStorageFolder, 0);
        name = fs::path(path).filename().string();
    } else {
        storage_push_front(d, path.c_str(), kStorageArchive, 0);
        std::vector<CnfCandidate> found = choose_cnf_in_archive(d, "*.cnf");
        if (found.empty()) return false;
        d.preselected_entry = found[0].entry;
        name = found[0].name;
    }
    fkiss_install(d);
    if (!cnf_read(d, name.c_str(), true)) return false;
    p.stage.alarms_on = p.stage.collisions_on = true;
    stage_start(p.stage, true);
    return true;
}

// What a stage shows and holds: the picture, every object's position in every set, the set
// on show and the host's record.
struct Snapshot {
    std::vector<uint8_t> picture;
    std::vector<int32_t> positions;
    int32_t set = 0;
    std::vector<std::string> calls;
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

Snapshot snapshot(const Player& p) {
    Snapshot s;
    const Offscreen& off = p.stage.offscreen;
    if (off.first_row) s.picture.assign(off.bits.get(), off.bits.get() + off.size);
    for (const DollObject* o : doll_objects(p.stage.doll))
        for (int k = 0; k < kSets; ++k) {
            s.positions.push_back(o->x[k]);
            s.positions.push_back(o->y[k]);
        }
    s.set = p.stage.current_set;
    s.calls = p.host.calls;
    return s;
}

// A view point over a loose object's cel (fix 0, not a body), so that a drag moves it; the
// middle of the playfield when there is none.
std::pair<int32_t, int32_t> grab_point(const Stage& st) {
    const int32_t set = st.current_set;
    for (const Cel* c : st.doll.cels) {
        if (!c->obj || !c->sets[set] || (c->flags & kCelUnmapped) || c->obj->fix || c->obj->body)
            continue;
        int32_t left = c->obj->x[set] + c->x, top = c->obj->y[set] + c->y;
        for (int32_t y = top; y < top + c->h; y += 2)
            for (int32_t x = left; x < left + c->w; x += 2)
                if (hit_test(st, x, y) == c) return {x, y};
    }
    return {st.doll.map_width / 2, st.doll.map_height / 2};
}

// The steps both dolls go through: alarms running, a drag across the middle of the
// playfield, another set, more alarms, undo.
std::vector<std::function<void(Player&)>> steps() {
    auto run_for = [](uint32_t ms) {
        return [ms](Player& p) { virtual_run_through(p.stage, p.host, p.host.now_ms + ms); };
    };
    auto drag = [](Player& p) {
        auto [x, y] = grab_point(p.stage);
        pointer_press(p.stage, PointerEvent{x, y, PointerButton::kLeft, true, false, false});
        for (int i = 1; i <= 5; ++i)
            pointer_move(p.stage, PointerEvent{x + 7 * i, y + 3 * i, PointerButton::kLeft, true,
                                               false, false});
        pointer_release(p.stage);
    };
    return {run_for(700),
            drag,
            [](Player& p) { next_set(p.stage); },
            run_for(1500),
            [](Player& p) { undo_drag(p.stage); },
            run_for(300)};
}

Snapshot played_alone(const std::string& archive) {
    Player p;
    EXPECT_TRUE(open_doll_path(p, archive)) << archive;
    std::vector<int32_t> opened = snapshot(p).positions;
    auto all = steps();
    for (size_t i = 0; i < 2; ++i) all[i](p); // alarms, then the drag
    // The drag moved something, so the comparisons below compare play, not two still dolls.
    EXPECT_NE(snapshot(p).positions, opened) << archive;
    for (size_t i = 2; i < all.size(); ++i) all[i](p);
    return snapshot(p);
}

TEST(Stages, TwoStagesInOneProcessMatchEachRunAlone) {
    std::vector<std::string> dolls = real_doll_archives();
    // Without the artists' dolls, two stages of the sample doll.
    if (dolls.size() < 2 && !test::dolls_required()) dolls = {kSample, kSample};
    ASSERT_GE(dolls.size(), 2u);
    const std::string& a_doll = dolls[0];
    const std::string& b_doll = dolls[1];
    Snapshot a_alone = played_alone(a_doll);
    Snapshot b_alone = played_alone(b_doll);

    Player a, b;
    ASSERT_TRUE(open_doll_path(a, a_doll));
    ASSERT_TRUE(open_doll_path(b, b_doll));
    for (auto& step : steps()) {
        step(a);
        step(b);
    }
    EXPECT_TRUE(snapshot(a) == a_alone) << a_doll;
    EXPECT_TRUE(snapshot(b) == b_alone) << b_doll;
    EXPECT_FALSE(a_alone.picture.empty());
}

// Plays each doll alone, then every doll twice on eight threads at once.
void expect_threads_match_one(const std::vector<std::string>& dolls) {
    std::vector<Snapshot> alone;
    for (const std::string& d : dolls) alone.push_back(played_alone(d));

    // Every doll twice, so that threads meet the same doll at the same time too.
    std::vector<std::string> work = dolls;
    work.insert(work.end(), dolls.begin(), dolls.end());
    std::vector<Snapshot> got(work.size());
    std::vector<std::thread> threads;
    std::atomic<size_t> next{0};
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (size_t i; (i = next.fetch_add(1)) < work.size();) {
                Player p;
                if (!open_doll_path(p, work[i])) continue;
                for (auto& step : steps()) step(p);
                got[i] = snapshot(p);
            }
        });
    for (std::thread& t : threads) t.join();
    for (size_t i = 0; i < work.size(); ++i)
        EXPECT_TRUE(got[i] == alone[i % dolls.size()]) << work[i];
}

TEST(Stages, StagesOnEightThreadsMatchOneThread) {
    std::vector<std::string> dolls = real_doll_archives();
    TOLVEN_SKIP_WITHOUT_DOLLS(dolls);
    expect_threads_match_one(dolls);
}

// The sample doll blinks on alarms, tips its hat on a click and has loose shoes to drag.
TEST(Stages, SampleDollOnEightThreadsMatchesOneThread) {
    expect_threads_match_one(std::vector<std::string>(8, kSample));
}

TEST(Stages, BatchRenderWritesWhatTheOneDollRenderWrites) {
    // The artists' dolls when they are here; the sample doll and a copy of it under another
    // name in any case, so that two dolls are rendered at once.
    std::vector<std::string> dolls = real_doll_archives();
    dolls.push_back(kSample);
    test::ScratchDir out;
    fs::create_directories(out.path + "/copy");
    for (const auto& e : fs::directory_iterator(fs::path(kSample).parent_path()))
        fs::copy_file(e.path(), out.path + "/copy/" + e.path().filename().string());
    fs::rename(out.path + "/copy/sample.cnf", out.path + "/copy/other.cnf");
    dolls.push_back(out.path + "/copy/other.cnf");
    std::string command = std::string(TOLVEN_CLI) + " render";
    for (const std::string& d : dolls) command += " '" + d + "'";
    command += " --zoom 8 --out-dir '" + out.path + "/batch' --jobs 8 2>/dev/null";
    int status = -1;
    test::run_capture(command, &status);
    EXPECT_LE(status, 1);
    for (const std::string& d : dolls) {
        std::string name = fs::path(d).stem().string();
        std::string one = out.path + "/" + name + ".png";
        test::run_capture(std::string(TOLVEN_CLI) + " render '" + d + "' --zoom 8 -o '" + one +
                              "' 2>/dev/null",
                          &status);
        std::string single = file_bytes(one);
        EXPECT_FALSE(single.empty()) << d;
        EXPECT_EQ(file_bytes(out.path + "/batch/" + name + ".png"), single) << d;
    }
}

TEST(Stages, BatchRenderRefusesTwoDollsOfOneName) {
    std::string sample = std::string(TOLVEN_SOURCE_DIR) + "/data/sample/sample.cnf";
    test::ScratchDir out;
    int status = -1;
    std::string err = test::run_capture(std::string(TOLVEN_CLI) + " render '" + sample + "' '" +
                                            sample + "' --out-dir '" + out.path + "' 2>&1",
                                        &status);
    EXPECT_EQ(status, 2);
    EXPECT_NE(err.find("sample.png"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(out.path + "/sample.png"));
}

} // namespace
} // namespace tolven
