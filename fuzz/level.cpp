// Whole levels through the level loader and the rules: whatever the map,
// loading either refuses it with a problem or gives a level that plays
// ten seconds of keys without a crash, a hang or a chain of triggers
// that never ends. The map's bytes also choose the keys, so the fuzzer
// varies the play by changing them (in a comment, say). The map is read
// beside the game's tileset, as a downloaded level would be.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/ScratchFolder.h"
#include "game/level/rules/FixedStep.h"
#include "game/level/rules/Rules.h"

namespace {

// Virtual-key codes the game's buttons answer to.
constexpr int32_t kLeft = 37, kUp = 38, kRight = 39, kDown = 40, kSpace = 32, kReturn = 13;
constexpr uint32_t kFrames = 750;  // the title card and ten seconds
constexpr uint32_t kActionFrames = 16;
// A frame's events are a few dozen in any real level; a trigger chain is
// cut by its budget long before this.
constexpr size_t kMostEventsInAFrame = 200000;

void writeFile(const std::string& path, const uint8_t* data, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) std::abort();
    if (size) std::fwrite(data, 1, size, file);
    std::fclose(file);
}

// The keys of one frame: every kActionFrames frames an action picked by a
// byte of the map, pushes and pulls holding A over the step.
std::vector<rules::KeyEvent> keysAt(uint32_t frame, const uint8_t* data, size_t size) {
    std::vector<rules::KeyEvent> keys;
    if (frame < 151 || size == 0) return keys;
    const uint32_t slot = (frame - 151) / kActionFrames, at = (frame - 151) % kActionFrames;
    const uint8_t pick = data[(size_t(slot) * 7919) % size];
    const int32_t directions[] = {kLeft, kUp, kRight, kDown};
    const int32_t direction = directions[pick & 3];
    switch ((pick >> 2) % 4) {
        case 0:  // walk
            if (at == 0) keys.push_back({direction, true});
            if (at == 1) keys.push_back({direction, false});
            break;
        case 1:  // push or pull: A held over the step
            if (at == 0) keys.push_back({kSpace, true});
            if (at == 1) keys.push_back({direction, true});
            if (at == 2) keys.push_back({direction, false});
            if (at == kActionFrames - 1) keys.push_back({kSpace, false});
            break;
        case 2:  // use what is ahead
            if (at == 0) keys.push_back({kSpace, true});
            if (at == 1) keys.push_back({kSpace, false});
            break;
        default:  // pause and resume
            if (at == 0 || at == 4) keys.push_back({kReturn, true});
            if (at == 1 || at == 5) keys.push_back({kReturn, false});
            break;
    }
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The game's tileset beside the map, as levels name it.
    const char* tileset = std::getenv("MURK_FUZZ_TILESET");
    const std::string from = tileset && *tileset ? tileset : MURK_FUZZ_TILESET;
    FILE* in = std::fopen(from.c_str(), "rb");
    if (!in) {
        std::fprintf(stderr, "fuzz_level: cannot read the tileset %s (set MURK_FUZZ_TILESET)\n", from.c_str());
        std::abort();
    }
    std::string bytes;
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) bytes.append(buffer, n);
    std::fclose(in);
    writeFile(vm::fuzz::scratchFolder() + "/cave.tsx", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = vm::fuzz::scratchFolder() + "/1.tmx";
    writeFile(path, data, size);

    LevelTable table;
    std::string problem;
    if (!table.load(path, 1, 16, problem)) {
        if (problem.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    LevelState state = rules::start(table, 1);
    LevelEvents events;
    for (uint32_t frame = 0; frame < kFrames; ++frame) {
        events.clear();
        for (const rules::KeyEvent& key : keysAt(frame, data, size)) rules::key(state, table, key, events);
        if (frame > 0) rules::advance(state, table, fixedstep::delta(frame), events);
        if (events.size() > kMostEventsInAFrame) std::abort();
        bool restart = false, over = false;
        for (const LevelEvent& e : events) {
            if (e.kind == LevelEvent::Restart) restart = true;
            if (e.kind == LevelEvent::NextLevel || e.kind == LevelEvent::ExitToTitle) over = true;
        }
        if (over) break;
        if (restart) state = rules::start(table, 1);
    }
    return 0;
}
