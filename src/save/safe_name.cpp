#include "save/safe_name.h"

namespace tolven {

std::vector<std::string> safe_relative_path(const std::string& name) {
    std::vector<std::string> parts;
    if (name.empty() || name.find('\0') != std::string::npos) return {};
    if (name[0] == '/' || name[0] == '\\') return {};
    if (name.size() >= 2 && name[1] == ':') return {};
    std::string part;
    auto take = [&parts, &part]() {
        if (part == "..") return false;
        if (part.size() > 255) return false;
        if (!part.empty() && part != ".") parts.push_back(part);
        part.clear();
        return true;
    };
    for (char c : name) {
        if (c == '/' || c == '\\') {
            if (!take()) return {};
        } else {
            part += c;
        }
    }
    if (!take()) return {};
    return parts;
}

std::string join_components(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts) {
        if (!out.empty()) out += '/';
        out += p;
    }
    return out;
}

} // namespace tolven
