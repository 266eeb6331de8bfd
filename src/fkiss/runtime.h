// The FKiSS runtime's own state and the random generator.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "fkiss/sound.h"

namespace tolven {

struct Doll;

struct FkissRuntime {
    uint32_t event_clock = 0;       // millisecond tick of the dispatch under way
    int32_t dispatch_depth = 0;     // event dispatches and collision checks under way
    uint32_t nested_dispatches = 0; // dispatches nested inside the outermost one under way
    int32_t move_depth = 0;         // move_object calls under way
    int32_t set_event_redraw = 0;   // redraw flag of "set" handlers (1 only at a fresh load)
    bool sound_sync_mode = false;   // set while the "end" event runs: waves play to their end
    SoundState sound;
    uint32_t random_state = 1;
    // The script author's trace (script_trace.h): receives one line per handler run and action
    // carried out, without its line feed; none: nothing is traced.
    std::function<void(const std::string& line)> script_trace;
};

// Dispatches (and collision handler runs) allowed within one outermost dispatch; beyond it
// they are dropped without a message.
inline constexpr uint32_t kMaxNestedDispatches = 1000;

// printf to the doll's trace sink, or through trace_printf when the doll has none (the FKiSS
// "debug", "shell" and "windowsize" texts and the set benchmark). Cannot fail.
void fkiss_trace(const Doll& d, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// Seeds the random generator (the shell seeds it from the clock at start-up). Cannot fail.
void fkiss_seed_random(FkissRuntime& rt, uint32_t seed);

// The next pseudo-random integer, 0 to 32767. Cannot fail.
int32_t fkiss_random(FkissRuntime& rt);

// lo + (r mod (hi - lo + 1)) with lo and hi the smaller and larger bound. Cannot fail.
int32_t rand_between(FkissRuntime& rt, int32_t a, int32_t b);

} // namespace tolven
