// murk-replay MAP.tmx INPUT [--seed N] [--first-frame F] [--max-level M] [--level N] [--frames N]
//
// Plays an input script on one level with the rules alone, no window, no
// display, no sound, and prints the trace lines the game prints for that
// level with --fixed-step --trace - (from the level's first frame to the
// frame of its exit). INPUT is an input script in the game's --input format,
// its frame numbers counted from the game's launch; --first-frame is the
// frame at which the level's screen came up in the game (0 with --level).
// --max-level is the highest level the save held before (1 for a new
// player), which decides the "maxlevel" lines. --frames ends the replay where
// the game's --frames ends it: after the keys of that frame.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "engine/platform/InputScript.h"
#include "game/level/rules/FixedStep.h"
#include "game/level/rules/LevelFiles.h"
#include "game/level/rules/Rules.h"

namespace {

int usage() {
    std::fputs("usage: murk-replay MAP.tmx INPUT [--seed N] [--first-frame F] [--max-level M] [--level N] [--frames N]\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string mapPath = argv[1], inputPath = argv[2];
    unsigned seed = unsigned(std::time(nullptr));
    uint32_t first = 0;
    int maxLevel = 1;
    int level = levelfiles::levelNumberOf(mapPath);
    uint32_t frames = 0;
    for (int i = 3; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const long value = std::strtol(argv[i + 1], nullptr, 10);
        if (option == "--seed")
            seed = unsigned(value);
        else if (option == "--first-frame")
            first = uint32_t(value);
        else if (option == "--max-level")
            maxLevel = int(value);
        else if (option == "--level")
            level = int(value);
        else if (option == "--frames")
            frames = uint32_t(value);
        else
            return usage();
    }
    if ((argc - 3) % 2 != 0) return usage();

    vm::InputScript script;
    std::string error;
    if (!vm::InputScript::load(inputPath, script, error)) {
        std::fprintf(stderr, "murk-replay: %s\n", error.c_str());
        return 2;
    }
    LevelTable table;
    if (!table.load(mapPath, level, levelfiles::playerHeightBeside(mapPath, 16), error)) {
        std::fprintf(stderr, "murk-replay: %s\n", error.c_str());
        return 1;
    }
    table.playerHeight = levelfiles::playerHeightBeside(mapPath, table.geometry.tileSize.height);

    bool musicPlaying = false;
    auto line = [](uint32_t frame, const std::string& text) { std::printf("%u %s\n", frame, text.c_str()); };
    if (level > maxLevel) {
        line(first, "maxlevel " + std::to_string(level));
        maxLevel = level;
    }
    line(first, "screen Cave " + std::to_string(level));

    LevelState state = rules::start(table, seed);
    // Select (Backspace) undoes the player's steps, as in the game.
    rules::UndoHistory history;
    LevelEvents events;
    bool over = false;
    uint32_t lastFrame = first;
    for (const vm::InputScript::Event& e : script.events()) lastFrame = std::max(lastFrame, e.frame);
    // Without an exit the replay goes on a minute past the script's end.
    const uint32_t limit = frames ? frames : lastFrame + 3600;
    for (uint32_t frame = first; !over && frame <= limit; ++frame) {
        events.clear();
        for (const vm::InputScript::Event& e : script.eventsForFrame(frame))
            rules::key(state, table, rules::KeyEvent{e.keyCode, e.pressed}, events, &history);
        // The level's screen comes up at the end of its first frame; its
        // countdowns start in the next.
        if (frame > first && !(frames && frame == limit)) rules::advance(state, table, fixedstep::delta(frame), events, &history);
        bool restarted = false;
        for (const LevelEvent& e : events) {
            switch (e.kind) {
                case LevelEvent::Music:
                    if (!musicPlaying) line(frame, "music song_level" + std::to_string(e.a) + ".wav");
                    musicPlaying = true;
                    break;
                case LevelEvent::MusicStop:
                    line(frame, "music stop");
                    musicPlaying = false;
                    break;
                case LevelEvent::LevelEnd:
                    line(frame, traceText(e));
                    if (level < 12 && level + 1 > maxLevel) {
                        maxLevel = level + 1;
                        line(frame, "maxlevel " + std::to_string(maxLevel));
                    }
                    over = true;
                    break;
                case LevelEvent::Restart: restarted = true; break;
                case LevelEvent::NextLevel:
                case LevelEvent::ExitToTitle: over = true; break;
                default: {
                    const std::string text = traceText(e);
                    if (!text.empty()) line(frame, text);
                }
            }
        }
        if (restarted && !over) line(frame, "screen Cave " + std::to_string(level));
    }
    std::fflush(stdout);
    return 0;
}
