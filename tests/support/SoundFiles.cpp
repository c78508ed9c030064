/*
 * Helpers for sound tests: a writer of silent WAV files, a pump that hands queued audio-device
 * events to the device, and a switch of the working directory into a fresh folder.
 */
#include "tests/support/SoundFiles.h"

#include <SDL.h>
#include "tests/support/PosixCompat.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/platform/AudioDevice.h"

namespace vm::test {

namespace {

// Both writers put the lowest byte first, which is the little-endian order the WAV header uses.
void put16(std::ofstream& out, uint16_t v) {
    const char bytes[2] = {char(v & 0xFF), char(v >> 8)};
    out.write(bytes, 2);
}

void put32(std::ofstream& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.put(char((v >> (8 * i)) & 0xFF));
}

}  // namespace

bool writeWav(const std::string& path, int milliseconds, int sampleRate) {
    // The rate is widened to 64 bits before the multiply. At 8000 Hz, 250 ms gives 2000 samples of
    // one byte each.
    const uint32_t samples = uint32_t(int64_t(sampleRate) * milliseconds / 1000);
    std::ofstream out(path, std::ios::binary);
    if (!out) return false;
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first eight bytes, so it counts the 36 remaining header
    // bytes plus the sample data.
    put32(out, 36 + samples);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, uint32_t(sampleRate));
    put32(out, uint32_t(sampleRate));  // bytes per second
    put16(out, 1);                     // block align
    put16(out, 8);                     // bits per sample
    out.write("data", 4);
    put32(out, samples);
    // In unsigned 8-bit PCM, 0x80 is the midpoint, so every sample is silence.
    std::vector<char> silence(samples, char(0x80));
    out.write(silence.data(), std::streamsize(silence.size()));
    return bool(out);
}

int deliverAudioNotifications() {
    const uint32_t type = AudioDevice::notifyEventType();
    SDL_Event events[32];
    int delivered = 0;
    int count;
    // Each call takes up to 32 events of that one type, and the loop repeats until none are left.
    while ((count = SDL_PeepEvents(events, 32, SDL_GETEVENT, type, type)) > 0) {
        for (int i = 0; i < count; ++i) AudioDevice::notify(events[i].user.code);
        delivered += count;
    }
    return delivered;
}

ScratchDirectory::ScratchDirectory() : previous_(std::filesystem::current_path().generic_string()) {
    std::string pattern = previous_ + "/scratch-XXXXXX";
    // On failure path_ stays empty and the working directory is left as it was.
    if (mkdtemp(pattern.data())) {
        path_ = pattern;
        std::filesystem::current_path(path_);
    }
}

ScratchDirectory::~ScratchDirectory() {
    std::error_code ignored;
    // The old directory is restored first, so the process is not inside the folder it then
    // deletes.
    std::filesystem::current_path(previous_, ignored);
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

}  // namespace vm::test
