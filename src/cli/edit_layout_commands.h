// The layout commands of tolven-cli edit, through edit mode's core operations:
//
//   group X1,Y1:X2,Y2 [--fixed]   Make Group over that rectangle of the set on show
//   ungroup X1,Y1:X2,Y2           Ungroup over that rectangle
//   cel NAME [fix=N] [sets=0123...] [palette=N] [transparency=N] [comment=TEXT] [offset=X,Y]
//                                 the cel dialog's OK with those fields changed (the first
//                                 cel of that name, letter case ignored)
//   object N offset=X,Y           the object dialog's OK
//   dump OUT.json                 the doll as it is now, as dump --json writes it
//   render N OUT.png              set N on show (its events run), painted at 100 %
//
// Numbers are decimal; offsets beyond their range are kept to it, as the dialogs keep them.
#pragma once

#include <string>
#include <vector>

#include "cli/edit_commands.h"

namespace tolven::cli {

bool run_group(EditContext& c, const std::vector<std::string>& args, std::string& error);
bool run_ungroup(EditContext& c, const std::vector<std::string>& args, std::string& error);
bool run_cel(EditContext& c, const std::vector<std::string>& args, std::string& error);
bool run_object(EditContext& c, const std::vector<std::string>& args, std::string& error);
bool run_dump(EditContext& c, const std::vector<std::string>& args, std::string& error);
bool run_render(EditContext& c, const std::vector<std::string>& args, std::string& error);

} // namespace tolven::cli
