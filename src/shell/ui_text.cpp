/*
 * Picks a text's language from shell.english_ui anew at each call.
 */
#include "shell/ui_text.h"

#include "shell/shell_state.h"

namespace tolven::shell {

const char* ui(const UiText& t) {
    return shell.english_ui ? t.en : t.ja;
}

} // namespace tolven::shell
