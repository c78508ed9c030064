// The user-defaults file: whatever is on disk, reads never crash, a store
// always reads back afterwards, and a file set aside as damaged holds the
// input byte for byte.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/data/FileUtils.h"
#include "engine/data/UserDefault.h"
#include "fuzz/ScratchFolder.h"

using namespace vm;

namespace {

std::string savePath() {
    static std::string path = [] {
        setenv("XDG_DATA_HOME", fuzz::scratchFolder().c_str(), 1);
        UserDefault::setNotifier([](const std::string&) {});
        return UserDefault::shared()->filePath();
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = savePath();
    if (path.empty()) std::abort();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) std::abort();
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    UserDefault* store = UserDefault::shared();
    store->intFor("MaxLevel", 1);
    const int32_t value = int32_t(size * 7919);
    if (!store->storeInt("MaxLevel", value)) std::abort();
    if (store->intFor("MaxLevel", 1) != value) std::abort();

    const std::string copy = path + ".damaged";
    if (FILE* kept = std::fopen(copy.c_str(), "rb")) {
        std::string bytes(size + 1, '\0');
        const size_t got = std::fread(&bytes[0], 1, bytes.size(), kept);
        std::fclose(kept);
        if (got != size || bytes.compare(0, size, reinterpret_cast<const char*>(data), size) != 0) std::abort();
        std::remove(copy.c_str());
    }
    return 0;
}
