/*
 * Turns level events into text for the trace and the sound player. soundFile maps each Sound to
 * its wave file name. traceText formats an event with snprintf into a 96-character buffer, or
 * returns an empty string for kinds the trace leaves out. Sfx lines take their name from
 * soundFile, so the trace and the sound player name the same file.
 */
#include "game/level/rules/LevelEvent.h"

#include <cstdio>

const char* soundFile(LevelEvent::Sound sound) {
    switch (sound) {
        case LevelEvent::CursorBack: return "sfx_cursor_back.wav";
        case LevelEvent::CursorMove: return "sfx_cursor_move.wav";
        case LevelEvent::Deploy: return "sfx_deploy.wav";
        case LevelEvent::Hit: return "sfx_hit.wav";
        case LevelEvent::Key: return "sfx_key.wav";
        case LevelEvent::PushObject: return "sfx_push_object.wav";
        case LevelEvent::Tic: return "sfx_tic.wav";
        case LevelEvent::Tac: return "sfx_tac.wav";
        case LevelEvent::UseTrigger: return "sfx_use_trigger.wav";
        case LevelEvent::Jingle: return "sfx_levelend.wav";
    }
    // A Sound value outside the enum falls out of the switch and gets the empty name, so its trace
    // line reads "sfx " with nothing after it.
    return "";
}

std::string traceText(const LevelEvent& e) {
    char text[96];
    static const char* const kSteps[] = {"walk", "push", "pull"};
    switch (e.kind) {
        // The remainder picks the step's name: a = 3, b = 4, c = 1 gives "step 3 4 push".
        case LevelEvent::Step: std::snprintf(text, sizeof text, "step %d %d %s", e.a, e.b, kSteps[e.c % 3]); break;
        case LevelEvent::Arrive: std::snprintf(text, sizeof text, "arrive %d %d", e.a, e.b); break;
        case LevelEvent::Room: std::snprintf(text, sizeof text, "room %d %d", e.a, e.b); break;
        case LevelEvent::Tile:
            // Any nonzero c names the LowerObjects layer. The GID is printed unsigned, as it is
            // stored.
            std::snprintf(text, sizeof text, "tile %s %d %d %u", e.c ? "LowerObjects" : "Objects", e.a, e.b, e.gid);
            break;
        case LevelEvent::Keys: std::snprintf(text, sizeof text, "keys %d", e.a); break;
        case LevelEvent::Monster: std::snprintf(text, sizeof text, "monster %d %d %d", e.a, e.b, e.c); break;
        case LevelEvent::Hurt: return "hurt";
        case LevelEvent::LevelEnd: std::snprintf(text, sizeof text, "levelend %d", e.a); break;
        case LevelEvent::Sfx: return std::string("sfx ") + soundFile(LevelEvent::Sound(e.a));
        case LevelEvent::MusicStop: return "music stop";
        case LevelEvent::Pause: return "pause";
        case LevelEvent::Resume: return "resume";
        case LevelEvent::Undo: std::snprintf(text, sizeof text, "undo %d", e.a); break;
        // Music, TitleOver, Restart, NextLevel, ExitToTitle, Warning and the view-only kinds all
        // end here and get no trace line.
        default: return "";
    }
    return text;
}
