/*
 * Tests decodeBase64, which hands back a new[] buffer of decoded bytes and its length, or a null
 * pointer and zero on failure. The cases pin down how whitespace and other foreign characters are
 * skipped, how padding ends decoding, and how an unpadded partial group is dropped without
 * failing.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/data/Base64.h"

using namespace vm;

namespace {

struct Decoded {
    bool ok;
    std::string bytes;
};

Decoded decode(const std::string& text) {
    // If the decoder left this value alone on failure, the check below would read it as success
    // and delete[] would free a bogus pointer.
    unsigned char* out = reinterpret_cast<unsigned char*>(1);  // must be overwritten
    const unsigned int n = decodeBase64(reinterpret_cast<const unsigned char*>(text.data()),
                                        static_cast<unsigned int>(text.size()), &out);
    // Success is judged by the pointer alone, since an empty success also has length zero.
    Decoded result{out != nullptr, out ? std::string(reinterpret_cast<char*>(out), n) : std::string()};
    if (!out) {
        EXPECT_EQ(n, 0u);
    }
    delete[] out;
    return result;
}

struct Case {
    const char* text;
    bool ok;
    std::string bytes;
};

}  // namespace

TEST(Base64, DecodesGroupsPaddingAndSkipsForeignCharacters) {
    const Case cases[] = {
        {"TWFu", true, "Man"},
        {"TWE=", true, "Ma"},
        {"TQ==", true, "M"},
        {"TW Fu", true, "Man"},
        {"TW\r\n\tFu\n", true, "Man"},
        {"TWF", true, ""},            // incomplete group without padding
        {"TWFuTQ", true, "Man"},      // the same after a full group
        {"", true, ""},
        {"=", true, ""},              // padding with an empty group just stops
        {"TWFu=TWFu", true, "Man"},   // nothing after the padding is read
        {"TQ==TWFu", true, "M"},
        {"AAEC", true, std::string("\x00\x01\x02", 3)},
        {"+/+/", true, "\xfb\xff\xbf"},
        {"////", true, "\xff\xff\xff"},
        {"T===", false, ""},
        {"TWFuT=", false, ""},        // lone character in the second group
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Decoded d = decode(c.text);
        EXPECT_EQ(d.ok, c.ok);
        EXPECT_EQ(d.bytes, c.bytes);
    }
}

TEST(Base64, DecodesEveryByteValue) {
    // 0x00..0xff as Base64, split into lines as TMX writers do.
    const std::string text =
        "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4v\n"
        "MDEyMzQ1Njc4OTo7PD0+P0BBQkNERUZHSElKS0xNTk9QUVJTVFVWV1hZWltcXV5f\n"
        "YGFiY2RlZmdoaWprbG1ub3BxcnN0dXZ3eHl6e3x9fn+AgYKDhIWGh4iJiouMjY6P\n"
        "kJGSk5SVlpeYmZqbnJ2en6ChoqOkpaanqKmqq6ytrq+wsbKztLW2t7i5uru8vb6/\n"
        "wMHCw8TFxsfIycrLzM3Oz9DR0tPU1dbX2Nna29zd3t/g4eLj5OXm5+jp6uvs7e7v\n"
        "8PHy8/T19vf4+fr7/P3+/w==\n";
    const Decoded d = decode(text);
    ASSERT_TRUE(d.ok);
    ASSERT_EQ(d.bytes.size(), 256u);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(static_cast<unsigned char>(d.bytes[i]), i) << i;
}

TEST(Base64, LongTextFitsItsBuffer) {
    // Every length modulo 4, with and without padding; AddressSanitizer
    // catches a buffer sized one byte short.
    for (size_t groups : {1u, 2u, 1000u, 250000u}) {
        for (const char* tail : {"", "QQ", "QUI", "QQ==", "QUI="}) {
            std::string text;
            for (size_t i = 0; i < groups; ++i) text += "QUJD";
            text += tail;
            const Decoded d = decode(text);
            ASSERT_TRUE(d.ok);
            // A padded tail adds its bytes (QQ== one, QUI= two). An unpadded partial tail adds
            // none, as TWF decodes to nothing above.
            const size_t extra = std::string(tail) == "QQ==" ? 1 : std::string(tail) == "QUI=" ? 2 : 0;
            EXPECT_EQ(d.bytes.size(), groups * 3 + extra);
        }
    }
}

TEST(Base64, NullTextWithLengthFails) {
    unsigned char* out = nullptr;
    // A null text with a nonzero length is refused with zero and a null output rather than read.
    EXPECT_EQ(decodeBase64(nullptr, 4, &out), 0u);
    EXPECT_EQ(out, nullptr);
}
