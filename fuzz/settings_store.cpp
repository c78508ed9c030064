// The settings file: whatever is on disk, reads never crash, and a name and
// value the store accepts for writing always read back as written. The
// first input line supplies the section, the second the name.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/platform/SettingsStore.h"
#include "fuzz/ScratchFolder.h"

using namespace vm;

namespace {

std::string lineAt(const std::string& text, size_t& from) {
    const size_t end = std::min(text.find('\n', from), text.size());
    std::string line = text.substr(from, end - from);
    from = end + 1;
    return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t at = 0;
    const std::string section = lineAt(text, at);
    const std::string name = at < text.size() ? lineAt(text, at) : std::string("hide_gui");

    const std::string path = fuzz::scratchFolder() + "/settings";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) std::abort();
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    SettingsStore store(path);
    std::string value;
    store.read(section, name, value);
    if (store.ensureValue("Startup", "hide_gui", "YES") == SettingsStore::EnsureResult::Written &&
        (store.read("Startup", "hide_gui", value) != SettingsStore::ReadResult::Found || value != "YES"))
        std::abort();
    if (store.write(section, name, "v=1 [x]")) {
        if (store.read(section, name, value) != SettingsStore::ReadResult::Found || value != "v=1 [x]") std::abort();
        // A write keeps every other value: the one ensured above too.
        const bool same = section == "Startup" && name == "hide_gui";
        if (!same && store.read("Startup", "hide_gui", value) == SettingsStore::ReadResult::Found && value != "YES")
            std::abort();
    }
    return 0;
}
