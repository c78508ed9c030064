// The --input script: whatever the text, parsing never crashes, and an
// accepted script hands out its events in frame order, each at its frame.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/platform/InputScript.h"

using namespace vm;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    InputScript script;
    std::string error;
    if (!InputScript::parse(text, script, error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    const std::vector<InputScript::Event>& events = script.events();
    for (size_t i = 0; i < events.size(); ++i) {
        if (i > 0 && events[i].frame < events[i - 1].frame) std::abort();
        if (i < 8) {
            for (const InputScript::Event& due : script.eventsForFrame(events[i].frame))
                if (due.frame != events[i].frame) std::abort();
        }
    }
    return 0;
}
