/*
 * Builds the whole file in memory and writes it with one writeBinaryFile call. The file is a
 * 44-byte header for one channel of 16-bit PCM, then each sample little-endian.
 */
#include "WavFile.h"

#include "OutputFile.h"

namespace mkit {

namespace {

// Least significant byte first: 0x11223344 becomes 44 33 22 11.
void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void putTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

}  // namespace

bool writeWav(const std::string& path, const std::vector<int16_t>& samples, int rate, std::string& error) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    putTag(out, "RIFF");
    // The file length minus the 8 bytes of this tag and size field.
    put32(out, 36 + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, static_cast<uint32_t>(rate));
    // The byte rate is two bytes per mono sample, so 22050 gives 44100. The block align of 2 and
    // the 16 bits per sample follow.
    put32(out, static_cast<uint32_t>(rate) * 2);
    put16(out, 2);
    put16(out, 16);
    putTag(out, "data");
    put32(out, dataBytes);
    for (int16_t s : samples) put16(out, static_cast<uint16_t>(s));
    return writeBinaryFile(path, out.data(), out.size(), error);
}

}  // namespace mkit
