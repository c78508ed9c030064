#pragma once

#include <cstdint>
#include <string>

namespace vm {

// One sound that can be played: a WAV file opened on its own channel of the
// shared AudioDevice. A play counts down `times` plays by restarting the
// sound whenever its end-of-play notification arrives on the main thread;
// -1 loops until stopped.
//
//   MciPlayer player;
//   player.open("/games/murk/sfx_key.wav", TypeInfo::hashName("sfx_key.wav"));
//   player.play(1);
//
// Takes its channel when made and gives it back when destroyed, so the audio
// device must outlive the player. Without a channel (no audio device) the
// player opens nothing and never plays.
class MciPlayer {
public:
    MciPlayer();
    ~MciPlayer();
    MciPlayer(const MciPlayer&) = delete;
    MciPlayer& operator=(const MciPlayer&) = delete;

    // Closes what was open, then opens the file. Nothing happens for an
    // empty path or without a channel; on failure the player stays closed.
    void open(const std::string& fullPath, uint32_t soundId);
    // Plays from the start `times` times (-1: loop). Nothing when closed.
    void play(int32_t times = 1);
    void pause();
    void resume();
    void stop();
    void close();

    bool isOpen() const { return open_; }
    bool isPlaying() const { return playing_; }
    uint32_t getSoundId() const { return soundId_; }
    int32_t getTimesLeft() const { return timesLeft_; }
    // The audio channel, or -1 when the player could not get one.
    int getChannel() const { return channel_; }

private:
    void playEnded();

    int channel_ = -1;
    bool open_ = false;
    uint32_t soundId_ = 0;
    int32_t timesLeft_ = 0;
    bool playing_ = false;
};

}  // namespace vm
