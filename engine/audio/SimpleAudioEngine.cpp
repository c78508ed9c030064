/*
 * Implements the audio singleton: a music player made on first use, and a map of effect players
 * keyed by the hash of the sound name. Names become file paths through FileUtils when it exists.
 * end() deletes the engine before destroying the audio device, because each player's channel
 * belongs to that device.
 */
#include "engine/audio/SimpleAudioEngine.h"

#include <string>

#include "engine/audio/MciPlayer.h"
#include "engine/data/FileUtils.h"
#include "engine/platform/AudioDevice.h"

namespace vm {

namespace {

SimpleAudioEngine* instance = nullptr;

std::string resolveSoundPath(const char* name) {
    FileUtils* files = FileUtils::shared();
    // Without a FileUtils instance the name is used as the path unchanged.
    return files ? files->resolvePath(name) : std::string(name);
}

}  // namespace

SimpleAudioEngine* SimpleAudioEngine::shared() {
    if (!instance) instance = new SimpleAudioEngine();
    return instance;
}

void SimpleAudioEngine::end() {
    // The engine goes first: its destructor frees the players and their channels while the device
    // still exists.
    delete instance;
    instance = nullptr;
    AudioDevice::destroyShared();
}

SimpleAudioEngine::~SimpleAudioEngine() {
    // Players hold channels of the device, so they go first.
    music_.reset();
    effects_.clear();
}

MciPlayer& SimpleAudioEngine::music() {
    if (!music_) music_ = std::make_unique<MciPlayer>();
    return *music_;
}

void SimpleAudioEngine::playMusic(const char* name, bool loop) {
    MciPlayer& player = music();
    // open closes any earlier file first, so asking for the same name again reopens it and play
    // starts it from the beginning.
    player.open(resolveSoundPath(name ? name : ""), hashName(name));
    player.play(loop ? -1 : 1);
}

void SimpleAudioEngine::stopMusic(bool release) {
    MciPlayer& player = music();
    if (release)
        player.close();
    else
        player.stop();
}

void SimpleAudioEngine::pauseMusic() { music().pause(); }

void SimpleAudioEngine::resumeMusic() { music().resume(); }

bool SimpleAudioEngine::isMusicPlaying() { return music().isPlaying(); }

void SimpleAudioEngine::preloadEffect(const char* name) {
    if (!name) return;
    uint32_t id = hashName(name);
    // An id already in the map returns at once, so a name differing only in case reuses the first
    // player and its file.
    if (effects_.count(id)) return;
    auto player = std::make_unique<MciPlayer>();
    player->open(resolveSoundPath(name), id);
    // Judged by whether the file opened: an id that happens to be 0 (the
    // empty name) must not keep a player that has nothing open.
    if (player->isOpen()) effects_[id] = std::move(player);
}

uint32_t SimpleAudioEngine::playEffect(const char* name, bool loop) {
    // The id is returned even when the file fails to open and no player exists.
    uint32_t id = hashName(name);
    preloadEffect(name);
    if (MciPlayer* player = getEffectPlayer(id)) player->play(loop ? -1 : 1);
    return id;
}

MciPlayer* SimpleAudioEngine::getEffectPlayer(uint32_t soundId) const {
    auto it = effects_.find(soundId);
    return it == effects_.end() ? nullptr : it->second.get();
}

}  // namespace vm
