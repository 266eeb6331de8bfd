#include "cli/shown_name.h"

#include "model/text.h"

namespace tolven::cli {

std::string shown_name(const std::string& raw) {
    return terminal_text_cp932(raw);
}

std::string shown_path(const std::string& raw) {
    return terminal_trace(raw, false);
}

} // namespace tolven::cli
