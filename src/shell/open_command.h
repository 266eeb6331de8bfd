// The execute text of the open service: "[open(" path ")".
#pragma once

#include <optional>
#include <string>

namespace tolven::shell {

// The path of an execute text "[open(" path ")": written bare it ends at the first of
// "()[],"; in double quotes two double quotes stand for one. What follows the ")" is not
// examined. None when the text has another form (the not-processed answer).
std::optional<std::string> parse_open_command(const std::string& text);

} // namespace tolven::shell
