// Choosing the title among the leading comment lines.
#include <gtest/gtest.h>

#include "model/title.h"

namespace tolven {
namespace {

TEST(Title, ScoresAndDecorations) {
    struct Case {
        std::vector<const char*> lines;
        const char* title;
    } cases[] = {
        {{";My Doll\n"}, "My Doll"},
        {{";*****\n", ";-=-=-=-\n", ";\n", ";;\n"}, ""},
        {{";*Doll*\n"}, "Doll"},
        {{"; made by me\n", "; Sweet Doll\n"}, "Sweet Doll"},
        {{"; Sweet Doll\n", "; Other Doll\n"}, "Sweet Doll"},
        {{"; Doll from Mars\n", "; \"Quoted\"\n"}, "\"Quoted\""},
        {{"; x.cnf\n", "; plain\n"}, "plain"},
        // "作" lowers the score, "原作" does not; "ちゃん" raises it (code page 932 bytes).
        {{"; \x8d\xec\x82\xe9\n", "; abc\n"}, "abc"},
        {{"; \x8c\xb4\x8d\xec\n", "; abc\n"}, "\x8c\xb4\x8d\xec"},
        {{"; abc\n", "; \x82\xbf\x82\xe1\x82\xf1\n"}, "\x82\xbf\x82\xe1\x82\xf1"},
        {{"(640,480)\n", "%a.kcf\n", "; late\n"}, ""},
    };
    for (const Case& c : cases) {
        std::string title;
        int32_t best = 0;
        for (const char* line : c.lines) {
            if (best == 2147483647) break;
            best = title_offer(best, line, title);
        }
        EXPECT_EQ(title, c.title) << c.lines[0];
    }
}

TEST(Title, LongTitleIsCut) {
    std::string line = ";" + std::string(300, 'a') + "b\n";
    std::string title;
    title_offer(0, line.c_str(), title);
    EXPECT_EQ(title.size(), 254u);

    // 127 two-byte characters fit exactly; one byte more would split the 128th.
    std::string wide = "; a";
    for (int i = 0; i < 130; ++i) wide += "\x82\xa0";
    wide += "\n";
    title.clear();
    title_offer(0, wide.c_str(), title);
    EXPECT_EQ(title.size(), 253u) << "the last whole character before 254 bytes";
}

} // namespace
} // namespace tolven
