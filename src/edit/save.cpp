// Saving the doll: not yet built into this program; every request says so.
#include "edit/save.h"

#include "model/doll.h"

namespace tolven {

bool save_in_place_possible(const Doll& d) {
    return d.base_load_mode == 0 && d.cnf_saveable && d.cnf_location &&
           d.cnf_location->kind == kStorageFolder;
}

SaveOutcome save_doll(Doll& d, const SaveRequest& req) {
    SaveOutcome out;
    out.cnf_path = req.target;
    out.failures.push_back({kSaveNotAvailable, {}, {}});
    return out;
}

std::string save_problem_text(const SaveProblem& p, bool english) {
    std::string text = p.file.empty() ? std::string() : p.file + ": ";
    text += english ? "saving is not available" : "保存できません";
    if (!p.detail.empty()) text += " (" + p.detail + ")";
    return text;
}

} // namespace tolven
