#include "model/media_path.h"

#include "model/doll.h"
#include "model/dollfile.h"

namespace tolven {

std::string doll_media_path(Doll& d, const std::string& name) {
    if (name.empty()) return name;
    auto known = d.media_paths.find(name);
    if (known != d.media_paths.end()) return known->second;
    // Playing happens after the load: nobody is asked where a file is, messages name no
    // configuration line, and the reader's pending code stays as it was.
    AskLocation ask = d.ask_location;
    d.ask_location = [](Doll&, const char*) { return 0; };
    int32_t pending = d.pending_code;
    int32_t line = d.line_no;
    d.pending_code = 0;
    d.line_no = 0;
    std::string path = doll_real_path(d, name.c_str());
    d.ask_location = ask;
    d.pending_code = pending;
    d.line_no = line;
    d.media_paths.emplace(name, path);
    return path;
}

} // namespace tolven
