#include "engine/core/TypeInfo.h"

#include <cctype>

namespace vm {

uint32_t TypeInfo::hashName(const char* name) {
    uint32_t id = 0;
    if (!name) return id;
    for (const char* p = name; *p; ++p) {
        id *= 16777619u;
        // Through unsigned char: toupper of a negative char is undefined.
        id ^= static_cast<uint32_t>(std::toupper(static_cast<unsigned char>(*p))) & 0xFFu;
    }
    return id;
}

}  // namespace vm
