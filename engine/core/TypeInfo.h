#pragma once

#include <cstdint>

namespace vm {

// Gives a class a 32-bit identifier derived from its name. The same name hash
// also keys the sound engine's effect table, which is why it is case-blind:
// "SFX_HIT.WAV" and "sfx_hit.wav" hash alike.
//
//   uint32_t id = TypeInfo::hashName("sfx_hit.wav");
class TypeInfo {
public:
    virtual ~TypeInfo() = default;
    virtual uint32_t getClassTypeInfo() const = 0;

    // Starting from 0, for every byte: multiply by 16777619 (mod 2^32), then
    // xor with the byte upper-cased by toupper. A null name hashes to 0.
    static uint32_t hashName(const char* name);
};

}  // namespace vm
