#include "cli/edit_commands.h"

#include "cli/edit_layout_commands.h"
#include "cli/play_pointer.h"
#include "platform/headless_host.h"
#include "play/stage.h"

namespace tolven::cli {

namespace {

bool run_drag(EditContext& c, const std::vector<std::string>& args, std::string& error) {
    std::vector<std::string> words = {"--drag", args[0]};
    PointerScript script;
    if (!play_pointer_parse(words, script) || script.steps.empty()) {
        error = "drag: points are X1,Y1:X2,Y2";
        return false;
    }
    play_pointer_run(c.stage, c.host, script, c.start_ms);
    return true;
}

} // namespace

const std::vector<EditCommand>& edit_commands() {
    static const std::vector<EditCommand> kTable = {
        {"drag", 1, 1, run_drag, "drag X1,Y1:X2,Y2[:...]"},
        {"group", 1, 2, run_group, "group X1,Y1:X2,Y2 [--fixed]"},
        {"ungroup", 1, 1, run_ungroup, "ungroup X1,Y1:X2,Y2"},
        {"cel", 1, 7, run_cel,
         "cel NAME [fix=N] [sets=0123...] [palette=N] [transparency=N] [comment=TEXT] "
         "[offset=X,Y]"},
        {"object", 2, 2, run_object, "object N offset=X,Y"},
        {"dump", 1, 1, run_dump, "dump OUT.json (the doll as it is before saving)"},
        {"render", 2, 2, run_render, "render N OUT.png (set N on show, painted at 100 %)"},
    };
    return kTable;
}

bool edit_parse(const std::vector<std::string>& words, std::vector<EditStep>& steps,
                std::string& error) {
    steps.clear();
    for (const std::string& w : words) {
        const EditCommand* found = nullptr;
        for (const EditCommand& c : edit_commands())
            if (w == c.name) found = &c;
        if (found) {
            steps.push_back({found, {}});
        } else if (steps.empty()) {
            error = "unknown command '" + w + "'";
            return false;
        } else {
            steps.back().args.push_back(w);
        }
    }
    for (const EditStep& s : steps) {
        if (s.args.size() < s.command->min_args || s.args.size() > s.command->max_args) {
            error = std::string("usage: ") + s.command->usage;
            return false;
        }
    }
    return true;
}

} // namespace tolven::cli
