#include "shell/shell_state.h"

namespace tolven::shell {

ShellState shell;

} // namespace tolven::shell
