#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

struct Mix_Chunk;

namespace vm {

// The sound card, seen as a set of independent channels over SDL2_mixer.
// Each player takes one channel, loads one WAV into it and plays it from the
// start; when a play reaches its end, the mixer's channel-finished callback
// (audio thread) pushes an SDL user event of notifyEventType() carrying the
// channel in `code`. The main loop hands that event to deliverNotification,
// which calls the channel's listener there, never on the audio thread.
//
// Opening tries the configured SDL audio driver and falls back to SDL's
// "dummy" driver when no device can be opened: everything then behaves, but
// nothing is heard.
//
//   AudioDevice* device = AudioDevice::shared();
//   int channel = device->openChannel([] { /* a play has ended */ });
//   if (device->load(channel, "sfx_key.wav")) device->play(channel);
//   ...
//   device->closeChannel(channel);
//
// The device owns the loaded sounds. It keeps a copy of each listener until
// the channel is closed, so whatever a listener refers to must outlive its
// channel. Main thread only, except for the internal callback.
class AudioDevice {
public:
    static constexpr int kMaxChannels = 256;

    // The device, opened on first use. Null only when not even the dummy
    // driver can be opened.
    static AudioDevice* shared();
    // The device if it is open, without opening it.
    static AudioDevice* existing();
    // Stops every channel, frees every sound and closes the audio device.
    static void destroyShared();

    // The SDL event type of end-of-play notifications (registered once).
    static uint32_t notifyEventType();
    // Delivers a notification to the open device, if any; the entry for the
    // message pump.
    static void notify(int channel);

    const std::string& driverName() const { return driverName_; }
    // Why the last load or play failed; kept for diagnosis, never printed.
    const std::string& lastError() const { return lastError_; }

    // Reserves a free channel and returns its id, or -1 when none is left.
    int openChannel(std::function<void()> onEnded);
    // Stops the channel without notifying, frees its sound, frees the id.
    void closeChannel(int channel);

    // Loads a WAV file into the channel, replacing (and stopping) what it
    // held. On failure the channel holds nothing.
    bool load(int channel, const std::string& path);
    void unload(int channel);
    bool isLoaded(int channel) const;

    // Plays the loaded sound once from the start, stopping a play in
    // progress without notifying. Its end will be notified.
    bool play(int channel);
    // Ends the play in progress without notifying.
    void stop(int channel);
    void pause(int channel);
    void resume(int channel);
    // Restarts a play in progress (sounding or paused) from the start,
    // keeping it paused if it was; does nothing when nothing plays.
    void rewind(int channel);
    // True while a play is in progress, paused or not.
    bool isPlaying(int channel) const;
    bool isPaused(int channel) const;
    // Ends the play in progress as if it had reached its end, so the
    // end-of-play notification follows; for tests and replays.
    void endPlayNow(int channel);

    // Channel volume from 0 (silent) to 1 (full), clamped.
    void setVolume(int channel, float volume);
    float volume(int channel) const;

    // Main thread: calls the listener of the channel if its current play has
    // ended and that end was not delivered yet. Stale events (the play was
    // stopped or restarted meanwhile) and repeats are ignored.
    void deliverNotification(int channel);

private:
    struct Channel {
        // Written by the main thread, read by the callback.
        std::atomic<uint32_t> playSerial{0};  // current play, 0 when none
        std::atomic<bool> quiet{false};       // a halt by us: not an end of play
        // Written by the callback.
        std::atomic<uint32_t> endedSerial{0};
        // Main thread only.
        bool inUse = false;
        Mix_Chunk* chunk = nullptr;
        uint32_t deliveredSerial = 0;
        std::function<void()> onEnded;
    };

    AudioDevice() = default;
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    bool open();
    Channel* channelAt(int channel);
    const Channel* channelAt(int channel) const;
    void haltQuietly(int channel);
    uint32_t nextSerial();
    static void channelFinished(int channel);

    static std::atomic<AudioDevice*> instance_;

    Channel channels_[kMaxChannels];
    int mixerChannels_ = 0;
    uint32_t lastSerial_ = 0;
    std::string driverName_;
    std::string lastError_;
};

}  // namespace vm
