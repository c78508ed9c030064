/*
 * Checks TypeInfo::hashName against fixed ids. The three spellings of the sound name share one id,
 * so the hash ignores ASCII letter case. Bytes above 127 are hashed as they are, and a null name
 * hashes to zero, like the empty name.
 */
#include <gtest/gtest.h>

#include "engine/core/TypeInfo.h"

using vm::TypeInfo;

TEST(TypeInfo, HashNameMatchesKnownValues) {
    struct Case {
        const char* name;
        uint32_t id;
    };
    const Case cases[] = {
        {"", 0x0u},
        {"a", 0x41u},
        {"ab", 0x41006611u},  // one multiply between the bytes, then xor
        {"sfx_hit.wav", 0x32d34fefu},
        {"SFX_HIT.WAV", 0x32d34fefu},
        {"Sfx_Hit.Wav", 0x32d34fefu},
        {"song_title.wav", 0xa6f38728u},
        {"\xe9t\xe9.wav", 0x5467d750u},  // bytes above 127 go in unchanged
        {"SimpleAudioEngine", 0x66d2f6dau},
    };
    for (const Case& c : cases) EXPECT_EQ(TypeInfo::hashName(c.name), c.id) << '"' << c.name << '"';
}

TEST(TypeInfo, HashOfNullNameIsZero) { EXPECT_EQ(TypeInfo::hashName(nullptr), 0u); }
