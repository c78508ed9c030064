#include "engine/data/Compression.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "engine/data/FileUtils.h"
#include "engine/platform/FileSystem.h"

namespace vm {

namespace {

// Deflate cannot expand data by more than about 1032:1, so a stream of n
// bytes can never inflate beyond this; larger claims are refused before
// anything is allocated.
uint64_t largestPossibleInflation(uint64_t compressedLength) {
    return std::min<uint64_t>(compressedLength * 1040 + 64, kMaxInflatedSize);
}

uint32_t readBigEndian32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

uint16_t readBigEndian16(const unsigned char* p) { return uint16_t(p[0] << 8 | p[1]); }

// Container keystream: XXTEA (corrected block TEA) run over a zeroed table of
// 1024 words, with the usual 6 + 52 / n cycles. Built once per key.
constexpr unsigned kKeystreamWords = 1024;

struct ContainerKey {
    bool isSet = false;
    uint32_t words[4] = {};
    bool keystreamReady = false;
    uint32_t keystream[kKeystreamWords] = {};
};

// gzopen takes the path in the ANSI code page on Windows: open the file
// here and hand zlib a descriptor of its own.
gzFile openGzip(const char* path) {
    FILE* file = os::open(path, "rb");
    if (!file) return nullptr;
    const int fd = dup(fileno(file));
    std::fclose(file);
    if (fd < 0) return nullptr;
    gzFile gz = gzdopen(fd, "rb");
    if (!gz) close(fd);
    return gz;
}

ContainerKey& containerKey() {
    static ContainerKey key;
    return key;
}

void xxteaEncipher(uint32_t* v, unsigned n, const uint32_t key[4]) {
    constexpr uint32_t kDelta = 0x9e3779b9;
    unsigned rounds = 6 + 52 / n;
    uint32_t sum = 0;
    uint32_t z = v[n - 1];
    uint32_t y;
    auto mix = [&](unsigned p, unsigned e) {
        return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (key[(p & 3) ^ e] ^ z));
    };
    do {
        sum += kDelta;
        const unsigned e = (sum >> 2) & 3;
        unsigned p;
        for (p = 0; p < n - 1; ++p) {
            y = v[p + 1];
            z = v[p] += mix(p, e);
        }
        y = v[0];
        z = v[n - 1] += mix(p, e);
    } while (--rounds);
}

const uint32_t* keystream() {
    ContainerKey& key = containerKey();
    if (!key.isSet) return nullptr;
    if (!key.keystreamReady) {
        std::fill(std::begin(key.keystream), std::end(key.keystream), 0u);
        xxteaEncipher(key.keystream, kKeystreamWords, key.words);
        key.keystreamReady = true;
    }
    return key.keystream;
}

int inflateContainer(const unsigned char* data, uint64_t length, unsigned char** out, const char* name) {
    if (!out) return -1;
    *out = nullptr;
    constexpr uint64_t kHeaderSize = 16;
    if (!data || length < kHeaderSize) return -1;

    const bool enciphered = std::memcmp(data, "CCZp", 4) == 0;
    if (!enciphered && std::memcmp(data, "CCZ!", 4) != 0) return -1;
    const uint16_t compression = readBigEndian16(data + 4);
    const uint16_t version = readBigEndian16(data + 6);
    if (compression != 0) return -1;
    if (enciphered ? version != 0 : version > 2) return -1;

    const unsigned char* tail = data + 12;  // length field and payload
    std::vector<unsigned char> deciphered;
    if (enciphered) {
        if (!hasContainerKey()) {
            std::fprintf(stderr, "%s: enciphered container, but no key is set (setContainerKey)\n",
                         name ? name : "compressed container");
            return -1;
        }
        deciphered.assign(tail, data + length);
        applyContainerKeystream(deciphered.data(), deciphered.size());
        tail = deciphered.data();
    }

    const uint64_t declared = readBigEndian32(tail);
    const uint64_t payloadLength = length - kHeaderSize;
    if (declared > largestPossibleInflation(payloadLength)) return -1;

    auto* buffer = new (std::nothrow) unsigned char[declared ? declared : 1];
    if (!buffer) return -1;
    uLongf produced = static_cast<uLongf>(declared);
    const int status = uncompress(buffer, &produced, tail + 4, static_cast<uLong>(payloadLength));
    // A stream that ends short of the declared length would leave the tail
    // of the buffer undefined.
    if (status != Z_OK || produced != declared) {
        delete[] buffer;
        return -1;
    }
    *out = buffer;
    return static_cast<int>(declared);
}

}  // namespace

unsigned int inflateBytes(const unsigned char* data, unsigned int length, unsigned char** out,
                          unsigned int sizeHint, uint64_t maxSize, bool* tooLarge) {
    if (tooLarge) *tooLarge = false;
    if (!out) return 0;
    *out = nullptr;
    if (!data || length == 0) return 0;

    maxSize = std::min(maxSize, kMaxInflatedSize);
    // One byte beyond maxSize tells a stream that holds more.
    const uint64_t limit = std::min(largestPossibleInflation(length), maxSize + 1);
    uint64_t size = sizeHint ? sizeHint : std::max<uint64_t>(uint64_t(length) * 4, 256);
    size = std::min(size, limit);
    auto* buffer = new (std::nothrow) unsigned char[size];
    if (!buffer) return 0;

    z_stream stream{};
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = length;
    stream.next_out = buffer;
    stream.avail_out = static_cast<uInt>(size);
    // 15 + 32: maximum window, and accept either a zlib or a gzip header.
    if (inflateInit2(&stream, 15 + 32) != Z_OK) {
        delete[] buffer;
        return 0;
    }

    bool ok = false;
    for (;;) {
        const int status = inflate(&stream, Z_NO_FLUSH);
        if (status == Z_STREAM_END) {
            ok = true;
            break;
        }
        if (status == Z_NEED_DICT || status == Z_DATA_ERROR || status == Z_MEM_ERROR ||
            status == Z_STREAM_ERROR)
            break;
        if (stream.avail_out > 0) {
            // Room left but the stream did not end: the input ran out.
            if (stream.avail_in == 0 || status == Z_BUF_ERROR) break;
            continue;
        }
        if (size >= limit) break;
        const uint64_t grown = std::min(size * 2, limit);
        auto* bigger = new (std::nothrow) unsigned char[grown];
        if (!bigger) break;
        std::memcpy(bigger, buffer, size);
        delete[] buffer;
        buffer = bigger;
        stream.next_out = buffer + size;
        stream.avail_out = static_cast<uInt>(grown - size);
        size = grown;
    }
    const uint64_t produced = size - stream.avail_out;
    inflateEnd(&stream);
    if (produced > maxSize) {
        if (tooLarge) *tooLarge = true;
        ok = false;
    }
    if (!ok) {
        delete[] buffer;
        return 0;
    }
    *out = buffer;
    return static_cast<unsigned int>(produced);
}

int inflateGzipFile(const char* path, unsigned char** out) {
    if (!out) return -1;
    *out = nullptr;
    if (!path || !*path) return -1;
    // Opening a pipe would wait for a writer.
    if (os::status(path).kind != os::Kind::File) return -1;
    gzFile file = openGzip(path);
    if (!file) return -1;

    uint64_t chunk = 512 * 1024;
    uint64_t total = 0;
    auto* buffer = new (std::nothrow) unsigned char[chunk];
    bool ok = buffer != nullptr;
    while (ok) {
        const int got = gzread(file, buffer + total, static_cast<unsigned>(chunk));
        if (got < 0) {
            ok = false;
            break;
        }
        total += unsigned(got);
        if (uint64_t(got) < chunk) break;
        if (total > kMaxInflatedSize) {
            ok = false;
            break;
        }
        // Ask for one byte more than the limit allows, so that a file of
        // exactly the limit still reads and a larger one is noticed.
        chunk = std::min(chunk * 2, kMaxInflatedSize + 1 - total);
        auto* bigger = new (std::nothrow) unsigned char[total + chunk];
        if (!bigger) {
            ok = false;
            break;
        }
        std::memcpy(bigger, buffer, total);
        delete[] buffer;
        buffer = bigger;
    }
    // A truncated stream reads short without an error count; zlib only
    // reports it through gzerror.
    int error = Z_OK;
    if (ok) gzerror(file, &error);
    gzclose(file);
    if (!ok || error != Z_OK) {
        delete[] buffer;
        return -1;
    }
    *out = buffer;
    return static_cast<int>(total);
}

int inflateContainerFile(const char* name, unsigned char** out) {
    if (!out) return -1;
    *out = nullptr;
    if (!name || !*name) return -1;
    size_t size = 0;
    unsigned char* file = FileUtils::shared()->readFile(name, "rb", &size);
    if (!file) return -1;
    const int result = inflateContainer(file, size, out, name);
    delete[] file;
    return result;
}

int inflateContainerData(const unsigned char* data, unsigned int length, unsigned char** out) {
    return inflateContainer(data, length, out, nullptr);
}

void setContainerKey(uint32_t k0, uint32_t k1, uint32_t k2, uint32_t k3) {
    ContainerKey& key = containerKey();
    key.isSet = true;
    key.words[0] = k0;
    key.words[1] = k1;
    key.words[2] = k2;
    key.words[3] = k3;
    key.keystreamReady = false;
}

void clearContainerKey() { containerKey() = ContainerKey(); }

bool hasContainerKey() { return containerKey().isSet; }

bool applyContainerKeystream(unsigned char* bytes, uint64_t length) {
    const uint32_t* stream = keystream();
    if (!stream) return false;
    const uint64_t words = length / 4;
    unsigned next = 0;
    for (uint64_t i = 0; i < words; ++i) {
        // Every word of the first 512, then only every 64th.
        if (i >= 512 && i % 64 != 0) continue;
        unsigned char* p = bytes + i * 4;
        uint32_t word = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        word ^= stream[next];
        next = (next + 1) % kKeystreamWords;
        p[0] = word & 0xFF;
        p[1] = (word >> 8) & 0xFF;
        p[2] = (word >> 16) & 0xFF;
        p[3] = word >> 24;
    }
    return true;
}

}  // namespace vm
