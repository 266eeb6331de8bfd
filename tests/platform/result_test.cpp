// The result type: a value or an error, for move-only values, for nothing, and for a module's
// own error type.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/result.h"

namespace tolven::test {
namespace {

Result<std::unique_ptr<int>> make_number(int n) {
    if (n < 0) return fail(0x0002, "negative");
    return std::make_unique<int>(n);
}

Result<void> check_even(int n) {
    if (n % 2) return fail("odd");
    return {};
}

struct ParseProblem {
    int column = 0;
};

Result<int, ParseProblem> parse_digit(char c) {
    if (c < '0' || c > '9') return fail_with(ParseProblem{3});
    return c - '0';
}

TEST(Result, HoldsTheValueOrTheError) {
    auto good = make_number(7);
    ASSERT_TRUE(good.ok());
    std::unique_ptr<int> taken = std::move(good).value();
    EXPECT_EQ(*taken, 7);

    auto bad = make_number(-1);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), (Error{0x0002, "negative"}));

    EXPECT_TRUE(check_even(4).ok());
    auto odd = check_even(3);
    ASSERT_FALSE(odd.ok());
    EXPECT_EQ(odd.error().code, 0);
    EXPECT_EQ(odd.error().text, "odd");

    EXPECT_EQ(parse_digit('5').value_or(-1), 5);
    auto letter = parse_digit('x');
    ASSERT_FALSE(letter.ok());
    EXPECT_EQ(letter.error().column, 3);
    EXPECT_EQ(letter.value_or(-1), -1);
}

} // namespace
} // namespace tolven::test
