#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

#include "engine/core/TypeInfo.h"

namespace vm {

class MciPlayer;

// Background music and sound effects, played from WAV files. One player for
// the music and one per effect file, keyed by the case-blind hash of the name
// as given (so "SFX_HIT.WAV" and "sfx_hit.wav" share one player, opened from
// whichever name came first). Files that cannot be opened play nothing and
// report nothing.
//
//   SimpleAudioEngine* audio = SimpleAudioEngine::shared();
//   if (!audio->isMusicPlaying()) audio->playMusic("song_title.wav", true);
//   audio->playEffect("sfx_key.wav");
//
// The engine owns its players; end() stops and destroys them with the audio
// device. Main thread only: end-of-play notifications reach the players
// through the message pump (AudioDevice::notify).
class SimpleAudioEngine : public TypeInfo {
public:
    static SimpleAudioEngine* shared();
    // Stops and closes every sound and the audio device; a later shared()
    // starts afresh.
    static void end();

    uint32_t getClassTypeInfo() const override { return hashName("SimpleAudioEngine"); }

    // Opens the file in the music player (closing what was open) and plays it
    // from the start, once or in a loop. Replaying the same name restarts it.
    void playMusic(const char* name, bool loop = false);
    // Stops the music; `release` also closes the file.
    void stopMusic(bool release = false);
    // Used when the window is minimised and restored; pausing keeps
    // isMusicPlaying() true.
    void pauseMusic();
    void resumeMusic();
    bool isMusicPlaying();

    // Makes sure the effect has an open player; a file that cannot be opened
    // is not kept, so the next request tries again.
    void preloadEffect(const char* name);
    // Plays the effect once or in a loop, restarting it if it still sounds;
    // returns the effect's id whether or not anything plays.
    uint32_t playEffect(const char* name, bool loop = false);

    // For diagnosis and tests: the players as they stand, or null.
    MciPlayer* getMusicPlayer() const { return music_.get(); }
    MciPlayer* getEffectPlayer(uint32_t soundId) const;
    size_t getEffectCount() const { return effects_.size(); }

private:
    SimpleAudioEngine() = default;
    ~SimpleAudioEngine() override;

    MciPlayer& music();

    std::unique_ptr<MciPlayer> music_;
    std::map<uint32_t, std::unique_ptr<MciPlayer>> effects_;
};

}  // namespace vm
