// The manual pages say what the programs' --help says: every command of tolven-cli with each of
// its options, every option of tolven, and nothing either program does not take.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "support/doll_files.h"

namespace tolven {
namespace {

using Words = std::set<std::string>;

std::string help_of(const std::string& program, const std::string& args) {
    int status = -1;
    std::string out = test::run_capture(program + " " + args + " 2>/dev/null", &status);
    EXPECT_EQ(status, 0) << program << " " << args;
    return out;
}

// The long options (and -o) a text names.
Words options_in(const std::string& text) {
    static const std::regex option("(--[a-z][a-z-]*[a-z]|-o)([^a-z-]|$)");
    Words out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option);
         it != std::sregex_iterator(); ++it)
        out.insert((*it)[1]);
    return out;
}

// A page's source as plain words: "\-" a hyphen, font changes and "\c" gone.
std::string plain_roff(std::string s) {
    static const std::regex fonts(R"(\\f[BIRP]|\\c)");
    s = std::regex_replace(s, fonts, "");
    static const std::regex hyphen(R"(\\-)");
    s = std::regex_replace(s, hyphen, "-");
    static const std::regex quote(R"(\\\(dq)");
    return std::regex_replace(s, quote, "\"");
}

// The page's sections by name (".SH NAME"), each the plain lines below its heading.
std::map<std::string, std::vector<std::string>> sections(const std::string& page) {
    std::ifstream in(std::string(TOLVEN_SOURCE_DIR) + "/data/man/" + page);
    std::stringstream text;
    text << in.rdbuf();
    std::map<std::string, std::vector<std::string>> out;
    std::vector<std::string>* current = nullptr;
    std::istringstream lines(plain_roff(text.str()));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(".SH ", 0) == 0)
            current = &out[line.substr(4)];
        else if (current)
            current->push_back(line);
    }
    return out;
}

// The paragraphs of a section that begin with ".TP" at its own level, by the first word of the
// line after it (".B check" gives "check"); nested ones (".RS" to ".RE") stay inside theirs.
std::map<std::string, std::string> tagged_paragraphs(const std::vector<std::string>& lines) {
    std::map<std::string, std::string> out;
    std::string* current = nullptr;
    int depth = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (l.rfind(".RS", 0) == 0) ++depth;
        if (l.rfind(".RE", 0) == 0) --depth;
        if (depth == 0 && l == ".TP" && i + 1 < lines.size()) {
            std::istringstream tag(lines[i + 1]);
            std::string macro, word;
            tag >> macro >> word;
            current = &out[word];
            continue;
        }
        if (current) *current += l + "\n";
    }
    return out;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

TEST(ManPages, TolvenCliPageNamesEveryCommandAndOption) {
    const std::string cli = TOLVEN_CLI;
    const std::string whole = help_of(cli, "--help");
    // The commands: the summary's "  name   what it does" lines.
    Words commands;
    static const std::regex summary("\n  ([a-z]+) +[a-z]");
    for (auto it = std::sregex_iterator(whole.begin(), whole.end(), summary);
         it != std::sregex_iterator(); ++it)
        commands.insert((*it)[1]);
    ASSERT_GE(commands.size(), 9u) << whole;

    auto page = sections("tolven-cli.1");
    const std::string synopsis = joined(page["SYNOPSIS"]);
    const auto paragraphs = tagged_paragraphs(page["COMMANDS"]);
    const Words general = {"--cnf", "--debug", "--lang", "--help", "--version"};
    const Words page_general = options_in(joined(page["OPTIONS"]));
    EXPECT_EQ(page_general, general) << "the options every command takes";
    for (const std::string& o : general)
        EXPECT_NE(whole.find(o), std::string::npos) << o << " is not in tolven-cli --help";

    Words described;
    for (const auto& [name, text] : paragraphs) described.insert(name);
    EXPECT_EQ(described, commands) << "the page's COMMANDS against tolven-cli --help";
    for (const std::string& c : commands) {
        EXPECT_NE(synopsis.find("tolven-cli " + c), std::string::npos) << c << " in SYNOPSIS";
        const std::string usage = help_of(cli, c + " --help");
        Words in_help = options_in(usage);
        auto p = paragraphs.find(c);
        if (p == paragraphs.end()) continue;
        Words in_page = options_in(p->second);
        for (const std::string& o : in_help) {
            if (general.count(o)) continue;
            EXPECT_TRUE(in_page.count(o)) << "tolven-cli " << c << " " << o << ": not in the page";
        }
        for (const std::string& o : in_page)
            EXPECT_TRUE(in_help.count(o))
                << "the page gives tolven-cli " << c << " " << o << ", which it does not take";
        // A command's own commands (edit's): each named in its paragraph as ".B word".
        size_t list = usage.find("\ncommands:\n");
        if (list == std::string::npos) continue;
        std::istringstream rows(usage.substr(list + 11));
        Words subcommands, in_paragraph;
        for (std::string row; std::getline(rows, row);) {
            std::istringstream words(row);
            std::string w;
            if (words >> w) subcommands.insert(w);
        }
        static const std::regex bold("\n\\.B ([a-z]+)");
        const std::string text = "\n" + p->second;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), bold);
             it != std::sregex_iterator(); ++it)
            in_paragraph.insert((*it)[1]);
        for (const std::string& s : subcommands)
            EXPECT_TRUE(in_paragraph.count(s))
                << "tolven-cli " << c << " " << s << ": not in the page";
    }
}

TEST(ManPages, TolvenPageNamesEveryOption) {
    const std::string help = help_of(TOLVEN_VIEWER, "--help");
    // The option lines: "  -d, --debug   what it does".
    Words in_help;
    static const std::regex row("\n  ([-a-z][-a-z, ]*[a-z])  ");
    static const std::regex word("-{0,2}[a-z]+");
    for (auto it = std::sregex_iterator(help.begin(), help.end(), row);
         it != std::sregex_iterator(); ++it) {
        const std::string names = (*it)[1];
        for (auto w = std::sregex_iterator(names.begin(), names.end(), word);
             w != std::sregex_iterator(); ++w)
            in_help.insert(w->str());
    }
    ASSERT_GE(in_help.size(), 8u) << help;
    // The page's tags: the names on the line after each ".TP" (".BR -d ", " --debug").
    Words in_page;
    auto page = sections("tolven.1");
    const std::vector<std::string>& lines = page["OPTIONS"];
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i] != ".TP") continue;
        std::istringstream tag(lines[i + 1]);
        std::string w;
        tag >> w; // the macro
        while (tag >> w)
            if (std::regex_match(w, word)) in_page.insert(w);
    }
    EXPECT_EQ(in_page, in_help) << "the page's OPTIONS against tolven --help";
    const std::string synopsis = joined(page["SYNOPSIS"]);
    for (const std::string& o : in_help)
        EXPECT_NE(synopsis.find(o), std::string::npos) << o << " in SYNOPSIS";
}

} // namespace
} // namespace tolven
