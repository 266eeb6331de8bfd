#include "shell/answers.h"

namespace tolven::shell {

std::optional<bool> Answers::message_box(const std::string&, int32_t) {
    return std::nullopt;
}

std::optional<std::string> Answers::missing_file(const std::string&) {
    return std::nullopt;
}

std::optional<int> Answers::choose_cnf(const std::vector<std::string>&) {
    return std::nullopt;
}

std::optional<std::string> Answers::save_file(const std::string&) {
    return std::nullopt;
}

std::optional<std::string> Answers::save_archive(const std::string&) {
    return std::nullopt;
}

std::optional<std::string> Answers::save_folder() {
    return std::nullopt;
}

std::optional<int> Answers::unsaved(const std::string&) {
    return std::nullopt;
}

std::optional<std::string> Answers::shortcut_file(const std::string&) {
    return std::nullopt;
}

std::optional<std::string> Answers::message_file() {
    return std::nullopt;
}

std::optional<bool> Answers::open_document(const QUrl&) {
    return std::nullopt;
}

bool Answers::extensions_dialog(ExtensionsDialog&) {
    return false;
}

bool Answers::property_dialog(QDialog&) {
    return false;
}

bool Answers::settings_may_replace() {
    return true;
}

} // namespace tolven::shell
