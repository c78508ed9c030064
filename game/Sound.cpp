/*
 * Thin wrappers over the shared audio engine. Each play or stop writes its trace line before
 * calling the engine. preload and isMusicPlaying leave no trace line. stopMusic passes false to
 * the engine's stopMusic.
 */
#include "game/Sound.h"

#include "engine/audio/SimpleAudioEngine.h"
#include "game/Trace.h"

using vm::SimpleAudioEngine;

namespace sound {

void preload(const char* name) { SimpleAudioEngine::shared()->preloadEffect(name); }

void effect(const char* name) {
    trace::event("sfx %s", name);
    SimpleAudioEngine::shared()->playEffect(name);
}

void playMusic(const char* name, bool loop) {
    trace::event("music %s", name);
    SimpleAudioEngine::shared()->playMusic(name, loop);
}

void stopMusic() {
    trace::event("music stop");
    SimpleAudioEngine::shared()->stopMusic(false);
}

bool isMusicPlaying() { return SimpleAudioEngine::shared()->isMusicPlaying(); }

}  // namespace sound
