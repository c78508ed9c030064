/*
 * Tests decodeUtf8, which reads one code point from a byte buffer and returns how many bytes it
 * used. A helper walks whole strings through it, so each case can list its expected code points,
 * with -1 for each byte the decoder rejected. A null, empty buffer uses no bytes at all.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Utf8.h"

using vm::decodeUtf8;

namespace {

// Every code point of text, -1 for each malformed byte.
std::vector<int32_t> decodeAll(const std::string& text) {
    std::vector<int32_t> out;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t i = 0; i < text.size();) {
        int32_t c = 0;
        // The remaining length is passed, so a sequence that runs past the end of the text is
        // reported as malformed rather than read beyond it.
        const size_t used = decodeUtf8(bytes + i, text.size() - i, c);
        // A result of zero would leave i where it is and loop forever, so every call on a
        // non-empty buffer must use at least one byte.
        EXPECT_GE(used, 1u);
        out.push_back(c);
        i += used;
    }
    return out;
}

}  // namespace

TEST(Utf8, DecodesEachSequenceAndTakesOneByteOfAnythingMalformed) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<int32_t> codePoints;
    } cases[] = {
        {"one to four bytes", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", {'a', 0xE9, 0x20AC, 0x1F600}},
        {"stray continuation byte", "\x80z", {-1, 'z'}},
        {"byte that begins nothing", "\xFFz", {-1, 'z'}},
        // The bytes after a broken lead are read again on their own.
        {"lead without its continuation", "\xE2\x82z", {-1, -1, 'z'}},
        {"sequence cut off by the end", "a\xF0\x9F\x98", {'a', -1, -1, -1}},
        {"nothing", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decodeAll(c.text), c.codePoints);
    }
    int32_t c = 7;
    EXPECT_EQ(decodeUtf8(nullptr, 0, c), 0u);
}
