#include "cli/language.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tolven::cli {

namespace {

enum class Choice { kLocale, kEnglish, kJapanese };
Choice chosen = Choice::kLocale;

bool japanese_locale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v) return std::strncmp(v, "ja", 2) == 0;
    }
    return false;
}

} // namespace

bool english_messages() {
    if (chosen == Choice::kLocale) return !japanese_locale();
    return chosen == Choice::kEnglish;
}

int take_language_option(int argc, char** argv) {
    int out = 0;
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        std::string value;
        if (a == "--lang") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "tolven-cli: --lang needs ja or en\n");
                return -1;
            }
            value = argv[++i];
        } else if (a.rfind("--lang=", 0) == 0) {
            value = a.substr(7);
        } else {
            argv[out++] = argv[i];
            continue;
        }
        if (value == "en")
            chosen = Choice::kEnglish;
        else if (value == "ja")
            chosen = Choice::kJapanese;
        else {
            std::fprintf(stderr, "tolven-cli: --lang %s: not ja or en\n", value.c_str());
            return -1;
        }
    }
    if (out < argc) argv[out] = nullptr;
    return out;
}

} // namespace tolven::cli
