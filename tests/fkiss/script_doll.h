// Test helpers for scripts: a small doll read with the FKiSS parser installed, a clean runtime
// on the headless host, and recorders for the runtime's hooks.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/doll.h"
#include "support/doll_files.h"
#include "support/load_doll.h"

namespace tolven::test {

// Objects 0 to 3 at x = 0, 100, 200, 300 (y 0) in sets 0-2; set 2 shows group 3.
//   #0 a.cel, #1 b.cel: 4 x 4 at the object's origin
//   #2 c1.cel (0,0), c2.cel (10,0), c3.cel (2,0): 4 x 4 each
//   #3 f.cel with fix 5
// The palette has 4 groups.
extern const char* const kScriptDollCels;

// Writes the script doll (or `cels` instead of its cel and set lines) with `script` after an
// EventHandler line into `dir` and reads it with the script parser installed.
LoadRun load_script_doll(const std::string& dir, const std::string& script,
                         const std::string& cels = kScriptDollCels);

// Reads `cnf_text` with the script doll's cel and palette files beside it.
LoadRun load_script_cnf(const std::string& dir, const std::string& cnf_text, bool disabled = false);

// Reads configuration `cnf` from the folder `dir` with the script parser installed; with
// `disabled` the user has switched scripts off.
LoadRun load_with_scripts(const std::string& dir, const std::string& cnf, bool disabled = false);

// The object with this number.
DollObject* object_number(int32_t number);

// The n-th (0-based) event of a list, or none.
FkissEvent* nth_event(FkissEvent* list, int n);

// The number of events of a list, and of actions of an event.
int count_events(const FkissEvent* list);
int count_actions(const FkissEvent* ev);

// What the hooks saw, one line each ("alarm 3 100", "capture", ...).
extern std::vector<std::string> hook_calls;

// Records alarms, collisions and capture cancels into hook_calls.
void install_recording_hooks();

// Collects what the trace sink receives.
extern std::string trace_text;

// A test on the script doll: headless host, clean runtime and hooks, set 0; the doll and
// hooks are cleared afterwards.
class ScriptTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    LoadRun load(const std::string& script, const std::string& cels = kScriptDollCels) {
        return load_script_doll(dir.path, script, cels);
    }
    ScratchDir dir;
};

} // namespace tolven::test
