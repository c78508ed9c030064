/*
 * Plays sounds on one AudioDevice channel opened in the constructor, whose end-of-playback
 * callback is playEnded(). Calls go open(), then play(), with pause, resume, stop and close after;
 * device calls wait until a sound is loaded. Every method but the constructor uses existing(), so
 * none of them creates the device.
 */
#include "engine/audio/MciPlayer.h"

#include "engine/platform/AudioDevice.h"

namespace vm {

MciPlayer::MciPlayer() {
    if (AudioDevice* device = AudioDevice::shared()) channel_ = device->openChannel([this] { playEnded(); });
}

MciPlayer::~MciPlayer() {
    close();
    if (AudioDevice* device = AudioDevice::existing()) device->closeChannel(channel_);
}

void MciPlayer::open(const std::string& fullPath, uint32_t soundId) {
    AudioDevice* device = AudioDevice::existing();
    if (fullPath.empty() || channel_ < 0 || !device) return;
    // Any earlier sound is unloaded first; if the new load fails the player stays closed.
    close();
    if (!device->load(channel_, fullPath)) return;
    open_ = true;
    soundId_ = soundId;
    playing_ = false;
}

void MciPlayer::play(int32_t times) {
    AudioDevice* device = AudioDevice::existing();
    if (!open_ || !device) return;
    if (!device->play(channel_)) return;
    playing_ = true;
    // If the device refuses to play, the earlier state and count are kept.
    timesLeft_ = times;
}

void MciPlayer::pause() {
    if (AudioDevice* device = AudioDevice::existing(); device && open_) device->pause(channel_);
}

void MciPlayer::resume() {
    if (AudioDevice* device = AudioDevice::existing(); device && open_) device->resume(channel_);
}

void MciPlayer::stop() {
    if (AudioDevice* device = AudioDevice::existing(); device && open_) device->stop(channel_);
    playing_ = false;
}

void MciPlayer::close() {
    if (AudioDevice* device = AudioDevice::existing(); device && open_) device->unload(channel_);
    open_ = false;
    playing_ = false;
}

void MciPlayer::playEnded() {
    // A loop stays at -1 rather than counting down without end, which would
    // overflow after 2^31 plays.
    if (timesLeft_ > 0) --timesLeft_;
    AudioDevice* device = AudioDevice::existing();
    // Example: play(2) replays after the first end (2 to 1) and stops after the second (1 to 0);
    // play(0) and play(1) both play once, and -1 never reaches 0, so it loops.
    if (timesLeft_ != 0 && open_ && device && device->play(channel_)) return;
    playing_ = false;
}

}  // namespace vm
