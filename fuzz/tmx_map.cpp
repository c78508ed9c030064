// Feeds arbitrary bytes to the TMX reader. An input holding the line
// "----TSX----" is split there: the part before is the map, the part after
// is written as the tileset file "t.tsx" beside it, so seeds that name
// source="t.tsx" also exercise external tilesets.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/AutoreleasePool.h"
#include "engine/data/TMXMapInfo.h"

namespace {

const std::string& folder() {
    static const std::string path = [] {
        char pattern[] = "/tmp/fuzz_tmx_XXXXXX";
        const char* made = mkdtemp(pattern);
        if (!made) std::abort();
        return std::string(made) + "/";
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    std::string tsx;
    const std::string separator = "\n----TSX----\n";
    size_t at = input.find(separator);
    if (at != std::string::npos) {
        tsx = input.substr(at + separator.size());
        input.resize(at);
    }
    std::string tsxPath = folder() + "t.tsx";
    if (FILE* f = std::fopen(tsxPath.c_str(), "wb")) {
        std::fwrite(tsx.data(), 1, tsx.size(), f);
        std::fclose(f);
    }
    vm::TMXMapInfo::makeFromXML(input.data(), input.size(), folder() + "map.tmx");
    vm::AutoreleasePoolStack::shared().popPool();
    return 0;
}
