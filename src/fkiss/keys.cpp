#include "fkiss/keys.h"

#include "model/text.h"

namespace tolven {

int32_t fkiss_key_id(std::string_view name) {
    if (name.size() == 1) {
        unsigned char c = static_cast<unsigned char>(name[0]);
        if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
        if (c == ' ') return kKeySpace;
        return 0;
    }
    if (ascii_iequal(name, "up")) return kKeyUp;
    if (ascii_iequal(name, "down")) return kKeyDown;
    if (ascii_iequal(name, "left")) return kKeyLeft;
    if (ascii_iequal(name, "right")) return kKeyRight;
    if (ascii_iequal(name, "space")) return kKeySpace;
    return 0;
}

std::string fkiss_key_name(int32_t id) {
    switch (id) {
    case kKeyUp:
        return "up";
    case kKeyDown:
        return "down";
    case kKeyLeft:
        return "left";
    case kKeyRight:
        return "right";
    case kKeySpace:
        return "space";
    default:
        break;
    }
    if ((id >= 'A' && id <= 'Z') || (id >= '0' && id <= '9'))
        return std::string(1, static_cast<char>(id));
    return {};
}

} // namespace tolven
