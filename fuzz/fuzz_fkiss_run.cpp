// Arbitrary script lines parsed and then run: the start-up events, a press, catch and drop on
// every cel, every set and palette group, on a small doll over the headless host.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fkiss/dispatch.h"
#include "fkiss/drag_history.h"
#include "fkiss/hooks.h"
#include "fkiss/keywords.h"
#include "fkiss/parser.h"
#include "fkiss/runtime.h"
#include "fkiss/set_switch.h"
#include "fkiss/startup.h"
#include "model/doll.h"
#include "platform/host.h"

using namespace tolven;

namespace {

void build_doll() {
    doll_free(doll);
    doll_reset(doll);
    const char* names[] = {"a.cel", "b.cel", "c.cel"};
    for (int i = 0; i < 3; ++i) {
        Cel tmpl;
        tmpl.w = tmpl.h = tmpl.w0 = tmpl.h0 = 4;
        tmpl.x = tmpl.x0 = i;
        for (int s = 0; s < 3; ++s) tmpl.sets[s] = 1;
        DollObject obj;
        obj.number = i;
        obj.fix = i * 3;
        Cel* c = cel_create(names[i], tmpl);
        if (c && !cel_attach(doll, c, obj, false)) cel_destroy(c);
    }
    doll.set_used[0] = doll.set_used[1] = doll.set_used[2] = 1;
    doll.set_group[1] = 2;
    doll.max_groups = 3;
    fkiss_install(doll);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A host that answers but records nothing: the headless record would only grow.
    Host quiet;
    quiet.clock_ms = [](void*) -> uint32_t { return 0; };
    host_install(quiet);
    fkiss_hooks = FkissHooks{};
    fkiss_runtime = FkissRuntime{};
    current_set = 0;
    build_doll();
    doll.fkiss_enabled = true;
    size_t i = 0;
    while (i < size) {
        size_t end = i;
        while (end < size && data[end] != '\n' && end - i < 254) ++end;
        std::string line = ";@";
        line.append(reinterpret_cast<const char*>(data + i), end - i);
        line.resize(std::char_traits<char>::length(line.c_str()));
        line += '\n';
        doll.script_parser(doll, line.c_str());
        doll.pending_code = 0;
        i = end + 1;
    }
    doll_start(doll, true);
    for (Cel* c = doll.cels; c; c = c->next) {
        raise_event(kEvPress, EventArg::of_cel(c));
        raise_event(kEvCatch, EventArg::of_cel(c));
        raise_event(kEvDrop, EventArg::of_cel(c));
    }
    for (int a = 0; a < 4; ++a) raise_event(kEvAlarm, EventArg::of_number(a));
    for (int cmd : {121, 122, 131, 132, 133, 134, 141, 153, 190, 130}) set_command(cmd);
    doll_stop(doll);
    doll_free(doll);
    move_history_clear_all();
    return 0;
}
