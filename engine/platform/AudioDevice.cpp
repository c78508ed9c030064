/*
 * Wraps SDL_mixer as one shared device with up to kMaxChannels slots, each holding a loaded chunk
 * and an end-of-play listener. The mixer's finish callback may run on the audio thread, so it only
 * records which play ended and pushes an SDL user event. deliverNotification(), reached through
 * notify(channel), then calls the listener. Play serials tie each recorded end to a single play.
 * haltQuietly() suppresses and invalidates the ends caused by stop, unload or replay, so each play
 * reports its end at most once and stale events are dropped.
 */
#include "engine/platform/AudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

namespace vm {

namespace {

// 44100 Hz stereo. The buffer holds kChunkSize sample frames, and kFirstChannelCount mixer
// channels are allocated up front, then grown by openChannel().
constexpr int kFrequency = 44100;
constexpr int kOutputChannels = 2;
constexpr int kChunkSize = 1024;
constexpr int kFirstChannelCount = 16;

bool openMixer() {
    // SDL_AUDIO_ALLOW_ANY_CHANGE lets the opened device differ from the request, with SDL_mixer
    // converting the audio.
    return Mix_OpenAudioDevice(kFrequency, MIX_DEFAULT_FORMAT, kOutputChannels, kChunkSize, nullptr,
                               SDL_AUDIO_ALLOW_ANY_CHANGE) == 0;
}

// Opens SDL audio and the mixer on the driver SDL picks (or the one named by
// SDL_AUDIODRIVER).
bool openDefaultDriver() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (openMixer()) return true;
    // Quitting on mixer failure means the dummy attempt starts from a closed subsystem.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
}

// SDL never picks the dummy driver by itself, so a machine without a sound
// card would otherwise have no audio at all.
bool openDummyDriver() {
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    bool opened = openDefaultDriver();
    // Reset so the override does not bind later audio inits.
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    return opened;
}

}  // namespace

std::atomic<AudioDevice*> AudioDevice::instance_{nullptr};

AudioDevice* AudioDevice::shared() {
    if (AudioDevice* device = instance_.load()) return device;
    auto* device = new AudioDevice();
    // A failed open leaves instance_ null, so the deleted device's destructor does nothing.
    if (!device->open()) {
        delete device;
        return nullptr;
    }
    return device;
}

AudioDevice* AudioDevice::existing() { return instance_.load(); }

// The destructor clears instance_; with no device, this deletes nothing.
void AudioDevice::destroyShared() { delete instance_.load(); }

uint32_t AudioDevice::notifyEventType() {
    static const uint32_t type = SDL_RegisterEvents(1);
    return type;
}

void AudioDevice::notify(int channel) {
    if (AudioDevice* device = existing()) device->deliverNotification(channel);
}

bool AudioDevice::open() {
    notifyEventType();  // registered before any callback can need it
    if (!openDefaultDriver()) {
        lastError_ = SDL_GetError();
        if (!openDummyDriver()) {
            lastError_ = SDL_GetError();
            return false;
        }
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    driverName_ = driver ? driver : "";
    mixerChannels_ = Mix_AllocateChannels(kFirstChannelCount);
    instance_.store(this);
    // Registered after instance_ is set, so the first callback finds the device.
    Mix_ChannelFinished(&AudioDevice::channelFinished);
    return true;
}

AudioDevice::~AudioDevice() {
    if (instance_.load() != this) return;  // never opened
    // Once this returns the callback is neither running nor called again.
    Mix_ChannelFinished(nullptr);
    Mix_HaltChannel(-1);
    for (Channel& c : channels_) {
        if (c.chunk) Mix_FreeChunk(c.chunk);
        c.chunk = nullptr;
    }
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    instance_.store(nullptr);
}

AudioDevice::Channel* AudioDevice::channelAt(int channel) {
    // Closed slots count as absent, so public calls on them do nothing.
    if (channel < 0 || channel >= kMaxChannels || !channels_[channel].inUse) return nullptr;
    return &channels_[channel];
}

const AudioDevice::Channel* AudioDevice::channelAt(int channel) const {
    return const_cast<AudioDevice*>(this)->channelAt(channel);
}

uint32_t AudioDevice::nextSerial() {
    // After 0xFFFFFFFF the next serial is 1.
    if (++lastSerial_ == 0) ++lastSerial_;  // 0 means "no play"
    return lastSerial_;
}

int AudioDevice::openChannel(std::function<void()> onEnded) {
    int index = 0;
    while (index < kMaxChannels && channels_[index].inUse) ++index;
    if (index == kMaxChannels) {
        lastError_ = "no free audio channel";
        return -1;
    }
    if (index >= mixerChannels_) {
        // Doubles the count, raising it at least far enough for index, capped at kMaxChannels:
        // with 16 allocated, index 16 asks for 32.
        int wanted = std::min(kMaxChannels, std::max(index + 1, mixerChannels_ * 2));
        mixerChannels_ = Mix_AllocateChannels(wanted);
        if (index >= mixerChannels_) {
            lastError_ = "the mixer refused more channels";
            return -1;
        }
    }
    Channel& c = channels_[index];
    c.inUse = true;
    c.onEnded = std::move(onEnded);
    // Serials are reset so that nothing left over from the slot's last user can be delivered.
    c.playSerial.store(0);
    c.deliveredSerial = 0;
    Mix_Volume(index, MIX_MAX_VOLUME);
    return index;
}

void AudioDevice::closeChannel(int channel) {
    Channel* c = channelAt(channel);
    if (!c) return;
    // Unloading halts quietly, so closing never calls the old listener.
    unload(channel);
    c->onEnded = nullptr;
    c->inUse = false;
}

bool AudioDevice::load(int channel, const std::string& path) {
    Channel* c = channelAt(channel);
    if (!c) return false;
    // The previous chunk is freed even when the new one fails to load.
    unload(channel);
    Mix_Chunk* chunk = path.empty() ? nullptr : Mix_LoadWAV(path.c_str());
    if (!chunk) {
        lastError_ = "cannot load sound \"" + path + "\": " + (path.empty() ? "empty path" : Mix_GetError());
        return false;
    }
    c->chunk = chunk;
    return true;
}

void AudioDevice::unload(int channel) {
    Channel* c = channelAt(channel);
    if (!c || !c->chunk) return;
    // Freeing a chunk halts it, which would look like an end of play.
    haltQuietly(channel);
    Mix_FreeChunk(c->chunk);
    c->chunk = nullptr;
}

bool AudioDevice::isLoaded(int channel) const {
    const Channel* c = channelAt(channel);
    return c && c->chunk;
}

void AudioDevice::haltQuietly(int channel) {
    Channel& c = channels_[channel];
    // Mix_HaltChannel may call channelFinished on this thread, and quiet makes that call return
    // early. The zero serial also blocks any end already recorded for the old play.
    c.quiet.store(true);
    Mix_HaltChannel(channel);
    c.quiet.store(false);
    c.playSerial.store(0);
}

bool AudioDevice::play(int channel) {
    Channel* c = channelAt(channel);
    if (!c || !c->chunk) return false;
    // Halt first, so the replaced play cannot report its end under the new
    // play's serial.
    haltQuietly(channel);
    // The serial is set before play starts, so an end that arrives at once carries it.
    c->playSerial.store(nextSerial());
    if (Mix_PlayChannel(channel, c->chunk, 0) < 0) {
        c->playSerial.store(0);
        lastError_ = std::string("cannot play: ") + Mix_GetError();
        return false;
    }
    return true;
}

void AudioDevice::stop(int channel) {
    if (channelAt(channel)) haltQuietly(channel);
}

void AudioDevice::pause(int channel) {
    if (channelAt(channel)) Mix_Pause(channel);
}

void AudioDevice::resume(int channel) {
    if (channelAt(channel)) Mix_Resume(channel);
}

void AudioDevice::rewind(int channel) {
    if (!isPlaying(channel)) return;
    bool paused = isPaused(channel);
    // Replays from the start under a new serial, then restores the pause.
    play(channel);
    if (paused) Mix_Pause(channel);
}

bool AudioDevice::isPlaying(int channel) const {
    return channelAt(channel) && Mix_Playing(channel) != 0;
}

bool AudioDevice::isPaused(int channel) const {
    return isPlaying(channel) && Mix_Paused(channel) != 0;
}

void AudioDevice::endPlayNow(int channel) {
    // Unlike stop(), this halt is not quiet: the end is recorded, and the listener later runs as
    // it would for a natural end.
    if (channelAt(channel)) Mix_HaltChannel(channel);
}

void AudioDevice::setVolume(int channel, float volume) {
    if (!channelAt(channel)) return;
    // NaN becomes silence; 0.5 gives lround(64), half of MIX_MAX_VOLUME's 128.
    float clamped = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    Mix_Volume(channel, static_cast<int>(std::lround(clamped * MIX_MAX_VOLUME)));
}

float AudioDevice::volume(int channel) const {
    if (!channelAt(channel)) return 0.0f;
    return static_cast<float>(Mix_Volume(channel, -1)) / MIX_MAX_VOLUME;
}

void AudioDevice::deliverNotification(int channel) {
    Channel* c = channelAt(channel);
    if (!c) return;
    uint32_t serial = c->playSerial.load();
    // Delivered only for the current play, once it has ended and only if not delivered yet. An
    // event from a replaced play fails the serial match.
    if (serial == 0 || c->endedSerial.load() != serial || c->deliveredSerial == serial) return;
    c->deliveredSerial = serial;
    // A copy: the listener may close this very channel.
    std::function<void()> onEnded = c->onEnded;
    if (onEnded) onEnded();
}

void AudioDevice::channelFinished(int channel) {
    // Audio thread (or the thread halting the channel), under the mixer lock.
    AudioDevice* device = instance_.load();
    if (!device || channel < 0 || channel >= kMaxChannels) return;
    Channel& c = device->channels_[channel];
    if (c.quiet.load()) return;
    // Records the serial of the play that ended, for deliverNotification to compare.
    c.endedSerial.store(c.playSerial.load());
    SDL_Event event;
    SDL_zero(event);
    event.type = notifyEventType();
    event.user.code = channel;
    // The channel travels in the event code; SDL_PushEvent may be called from any thread.
    SDL_PushEvent(&event);
}

}  // namespace vm
