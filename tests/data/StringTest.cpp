#include <gtest/gtest.h>

#include <string>

#include "engine/data/Array.h"
#include "engine/data/String.h"
#include "tests/support/PoolTest.h"

using namespace vm;
using vm::test::PoolTest;

namespace {
struct StringTest : PoolTest {};
}  // namespace

TEST_F(StringTest, ToBoolIsFalseOnlyForEmptyZeroAndFalse) {
    const struct {
        const char* text;
        bool expected;
    } cases[] = {
        {"", false},    {"0", false},     {"false", false}, {"1", true},   {"true", true},
        {"False", true}, {"00", true},     {" 0", true},     {"no", true}, {"0 ", true},
    };
    // Only the exact texts "", "0" and "false" are false. Another case, a repeated zero or a
    // surrounding space all count as true.
    for (const auto& c : cases) EXPECT_EQ(String::make(c.text)->toBool(), c.expected) << '"' << c.text << '"';
}

TEST_F(StringTest, NumericConversionsFollowTheCLibrary) {
    const struct {
        const char* text;
        int32_t asInt;
        double asDouble;
    } cases[] = {
        {"12abc", 12, 12.0}, {"abc", 0, 0.0},     {"", 0, 0.0},         {"  -7", -7, -7.0},
        {"3.75", 3, 3.75},   {"+5", 5, 5.0},      {"1e2", 1, 100.0},
    };
    // Parsing skips leading spaces, accepts a sign and stops at the first character it cannot use.
    // So "1e2" is 1 as an integer but 100 as a double, and "abc" is 0.
    for (const auto& c : cases) {
        String* s = String::make(c.text);
        EXPECT_EQ(s->toInt(), c.asInt) << c.text;
        EXPECT_DOUBLE_EQ(s->toDouble(), c.asDouble) << c.text;
        // toFloat is compared against the double result narrowed to float.
        EXPECT_FLOAT_EQ(s->toFloat(), static_cast<float>(c.asDouble)) << c.text;
    }
}

TEST_F(StringTest, CompareToIsBytewiseUnsignedAndClamped) {
    EXPECT_EQ(String::make("abc")->compareTo("abc"), 0);
    // The result is clamped to -1, 0 or 1. "b" sorts after "abcdef" on its first byte, whatever
    // the lengths.
    EXPECT_EQ(String::make("abc")->compareTo("abd"), -1);
    EXPECT_EQ(String::make("b")->compareTo("abcdef"), 1);
    EXPECT_EQ(String::make("")->compareTo("a"), -1);
    // A high byte sorts after ASCII whatever the signedness of char.
    EXPECT_EQ(String::make("\xC3\xA9")->compareTo("z"), 1);
}

TEST_F(StringTest, MakeFromBytesStopsAtTheFirstZeroAndRejectsNull) {
    const char bytes[] = {'a', 'b', '\0', 'c'};
    EXPECT_STREQ(String::makeFromBytes(bytes, sizeof bytes)->text(), "ab");
    EXPECT_STREQ(String::makeFromBytes("xyz!", 3)->text(), "xyz") << "copies exactly length bytes";
    EXPECT_STREQ(String::makeFromBytes("", 0)->text(), "");
    EXPECT_EQ(String::makeFromBytes(nullptr, 4), nullptr);
}

TEST_F(StringTest, MakeFormattedCutsLongResultsToTheWorkBuffer) {
    EXPECT_STREQ(String::makeFormatted("%d.tmx", 12)->text(), "12.tmx");
    std::string big(200000, 'x');
    String* s = String::makeFormatted("%s", big.c_str());
    // The 200000 characters are cut to 102399, which with the terminating zero fill 102400 bytes.
    EXPECT_EQ(s->length(), 102399u);
}

TEST_F(StringTest, EqualityAndCopyCompareText) {
    String* a = String::make("cave");
    // `copy` returns a new object with its own reference, which is released at the end.
    Object* copy = a->copy();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, a);
    EXPECT_TRUE(a->isEqual(copy));
    EXPECT_FALSE(a->isEqual(String::make("Cave")));
    EXPECT_FALSE(a->isEqual(Array::make())) << "only another String can be equal";
    copy->release();
}
