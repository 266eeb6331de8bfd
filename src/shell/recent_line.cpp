#include "shell/recent_line.h"

#include "model/archive.h"
#include "model/doll.h"

namespace tolven::shell {

namespace {

std::string quoted_if_spaced(const std::string& s) {
    return s.find(' ') == std::string::npos ? s : "\"" + s + "\"";
}

} // namespace

std::string build_recent_line(const Doll& d, const std::string& name) {
    std::string line;
    for (auto it = d.locations.rbegin(); it != d.locations.rend(); ++it) {
        const Storage* st = it->get();
        if (st->temp_depth != 0) continue;
        const std::string& path = st->kind == kStorageArchive ? st->archive.path : st->folder;
        line += quoted_if_spaced(path) + " ";
    }
    line += quoted_if_spaced(name);
    return recent_line_normal(line);
}

std::string recent_line_normal(const std::string& line) {
    std::vector<std::string> args = split_cmdline(line);
    if (args.size() < 2 || !archive_extension(args[args.size() - 2])) return line;
    args.pop_back();
    std::string out;
    for (const std::string& a : args) out += (out.empty() ? "" : " ") + quoted_if_spaced(a);
    return out;
}

std::vector<std::string> split_cmdline(const std::string& text) {
    std::vector<std::string> args;
    size_t i = 0, n = text.size();
    while (i < n) {
        while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
        if (i >= n) break;
        size_t end;
        if (text[i] == '"') {
            ++i;
            end = text.find('"', i);
            if (end == std::string::npos) end = n;
            args.push_back(text.substr(i, end - i));
            i = end < n ? end + 1 : n;
        } else {
            end = text.find_first_of(" \t", i);
            if (end == std::string::npos) end = n;
            args.push_back(text.substr(i, end - i));
            i = end;
        }
    }
    return args;
}

} // namespace tolven::shell
