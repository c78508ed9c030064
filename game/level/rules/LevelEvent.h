#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What a frame of a level did that someone outside the rules shows or
// hears: the trace's events, plus the few the view needs to change screens.
struct LevelEvent {
    enum Kind : uint8_t {
        Step,       // a = column, b = row, c = 0 walk, 1 push, 2 pull
        Arrive,     // the player's step ended at (a, b)
        Room,       // the room (a, b) is shown
        Tile,       // c = layer (0 Objects, 1 LowerObjects), (a, b) now holds gid
        Keys,       // a = keys carried
        Monster,    // monster a arrived at (b, c)
        Hurt,
        LevelEnd,   // a = level
        Sfx,        // a = Sound
        Music,      // the level's song "song_level<a>.wav" starts unless music plays
        MusicStop,
        Pause,
        Resume,
        Undo,       // a = steps still undoable
        TitleOver,  // the title card ends
        Restart,    // the level starts again: a new screen of the same level; (x, y) is where the player ended
        NextLevel,  // the next level (or the ending) takes over
        ExitToTitle,
        // For the view only, never traced: how the player and the monsters
        // look.
        PlayerFacing,  // a = facing: its standing frame, shown at once
        PlayerWalk,    // a = facing, b = frame (2, 3) or drag (1 push, 2 pull) when c = 1; d = 1000 x seconds
        PlayerStand,   // a = facing, b = 1 dragging: stands (and idles when not dragging)
        PlayerIdle,    // a = facing
        PlayerUse,     // a = facing
        MonsterWalk,   // monster a steps facing b, c = 1000 x seconds a step
        DragBlock,     // the block at (a, b) slides one tile towards c in the step
        // Level-author mistakes met in play: a = what, b = a target, (c, d) a switch's tile.
        Warning,
    };
    enum WarningKind : uint8_t { MissingTargets, ChainCut, NoDeployTile };
    enum Sound : uint8_t { CursorBack, CursorMove, Deploy, Hit, Key, PushObject, Tic, Tac, UseTrigger, Jingle };

    Kind kind;
    int32_t a = 0, b = 0, c = 0;
    uint32_t gid = 0;
    int32_t d = 0;
    float x = 0, y = 0;
};

using LevelEvents = std::vector<LevelEvent>;

// "sfx_push_object.wav" and the like.
const char* soundFile(LevelEvent::Sound sound);
// The trace line of an event, without its frame ("step 3 4 walk"); empty
// for events the trace does not show (the music is left to the caller,
// which knows whether a song plays).
std::string traceText(const LevelEvent& event);
