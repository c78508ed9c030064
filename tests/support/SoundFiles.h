#pragma once

#include <string>

namespace vm::test {

// Writes a mono 8-bit PCM WAV file of silence lasting `milliseconds`.
// Returns false when the file cannot be written.
bool writeWav(const std::string& path, int milliseconds, int sampleRate = 8000);

// Takes every pending end-of-play event of the audio device off the SDL
// queue and hands it to AudioDevice::notify, as the message pump does.
// Returns how many were delivered.
int deliverAudioNotifications();

// A fresh folder that becomes the working directory while the object lives,
// so tests that run as parallel processes never share sound files.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string previous_;
    std::string path_;
};

}  // namespace vm::test
