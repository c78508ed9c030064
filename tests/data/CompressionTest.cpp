/*
 * Tests the decompression helpers. inflateBytes takes zlib or gzip data held in memory, with a
 * size hint and an optional cap on the output. inflateGzipFile reads gzip files from disk.
 * inflateContainerData and inflateContainerFile take a container with a 16-byte big-endian header
 * in front of a zlib stream. Containers signed CCZp have their bytes from offset 12 on enciphered
 * by a keystream from setContainerKey, a key held for the whole process. The helpers hand back a
 * new[] buffer that the caller deletes, or a null pointer on failure.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>

#include "engine/data/Compression.h"
#include "tests/support/CompressBytes.h"
#include "tests/support/ScratchFolder.h"

using namespace vm;
using namespace vm::test;

namespace {

// Runs inflateBytes and returns what it produced; ok is false when it failed.
struct Inflated {
    bool ok;
    std::string bytes;
};

// hint is passed through as the expected output size; success is read from the pointer, because a
// count of zero is also a valid empty result.
Inflated inflateString(const std::string& data, unsigned int hint) {
    unsigned char* out = nullptr;
    const unsigned int n = inflateBytes(reinterpret_cast<const unsigned char*>(data.data()),
                                        static_cast<unsigned int>(data.size()), &out, hint);
    Inflated result{out != nullptr, out ? std::string(reinterpret_cast<char*>(out), n) : std::string()};
    delete[] out;
    return result;
}

// A tile layer's worth of GIDs: regular, so it compresses well.
std::string tileBytes(size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        // The GIDs cycle through 1 to 7 and are stored in host byte order, so the bytes repeat
        // every 28 and deflate shrinks them well.
        const uint32_t gid = uint32_t(i % 7 + 1);
        out.append(reinterpret_cast<const char*>(&gid), 4);
    }
    return out;
}

std::string bigEndian32(uint32_t v) {
    // Most significant byte first, the order of the container header's fields.
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// A container: signature, compression type, version, reserved, length, zlib.
std::string container(const std::string& payload, const char* signature = "CCZ!", uint16_t version = 2,
                      uint16_t compression = 0) {
    // Layout by offset: 0-3 signature, 4-5 compression type, 6-7 version, 8-11 reserved, 12-15
    // uncompressed length, and the zlib stream from 16.
    std::string out(signature, 4);
    out += char(compression >> 8);
    out += char(compression);
    out += char(version >> 8);
    out += char(version);
    out += bigEndian32(0);
    // The declared length is the uncompressed size; the cases below with a wrong length show that
    // the reader checks it against the real output.
    out += bigEndian32(uint32_t(payload.size()));
    out += zlibCompress(payload);
    return out;
}

Inflated inflateContainerString(const std::string& data) {
    unsigned char* out = nullptr;
    const int n = inflateContainerData(reinterpret_cast<const unsigned char*>(data.data()),
                                       static_cast<unsigned int>(data.size()), &out);
    // A negative count must come with a null buffer, so the caller has nothing to free.
    if (n < 0) {
        EXPECT_EQ(out, nullptr);
    }
    Inflated result{n >= 0 && out, out ? std::string(reinterpret_cast<char*>(out), size_t(n)) : std::string()};
    delete[] out;
    return result;
}

std::string encipher(std::string file) {
    // Offset 12 on: the length field and the payload.
    EXPECT_TRUE(applyContainerKeystream(reinterpret_cast<unsigned char*>(&file[12]), file.size() - 12));
    return file;
}

using GzipFile = ScratchFolderTest;
using ContainerFile = ScratchFolderTest;

struct EncipheredContainer : ::testing::Test {
    // The key is process-wide, so it is cleared on both sides of each test to keep one test's key
    // out of the next.
    void SetUp() override { clearContainerKey(); }
    void TearDown() override { clearContainerKey(); }
};

}  // namespace

TEST(InflateBytes, InflatesZlibAndGzipWhateverTheHint) {
    // 768 GIDs of 4 bytes make 3072 bytes; layer is 1024 bytes, a third of that.
    const std::string plain = tileBytes(16 * 16 * 3);  // three times a 16x16 layer
    const unsigned int layer = 16 * 16 * 4;
    for (const std::string& packed : {zlibCompress(plain), gzipCompress(plain)}) {
        // Exact, a third (two growths), tiny, and unknown.
        for (unsigned int hint : {unsigned(plain.size()), layer, 1u, 0u}) {
            SCOPED_TRACE(hint);
            const Inflated got = inflateString(packed, hint);
            ASSERT_TRUE(got.ok);
            EXPECT_EQ(got.bytes, plain);
        }
    }
}

TEST(InflateBytes, AnAbsurdHintDoesNotAllocateIt) {
    const std::string plain = tileBytes(256);
    // A hint of 4 GiB minus one is not used as an allocation size, and the 1024 real bytes still
    // come out.
    const Inflated got = inflateString(zlibCompress(plain), 0xFFFFFFFFu);
    ASSERT_TRUE(got.ok);
    EXPECT_EQ(got.bytes, plain);
}

TEST(InflateBytes, StopsAtTheLargestSizeAskedFor) {
    // 64 MiB of zeros in about 64 KiB: a bomb when nothing stops it.
    const std::string bomb = zlibCompress(std::string(64 << 20, '\0'));
    const std::string plain = tileBytes(90);
    const struct {
        const char* what;
        std::string data;
        uint64_t maxSize;
        bool ok, tooLarge;
    } cases[] = {
        {"bomb", bomb, 360, false, true},
        {"one byte over", zlibCompress(plain), plain.size() - 1, false, true},
        {"exactly the size", zlibCompress(plain), plain.size(), true, false},
        {"damaged within the size", zlibCompress(plain).substr(0, 20), plain.size(), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        unsigned char* out = nullptr;
        // tooLarge starts as the opposite of the expected value, so the check proves that
        // inflateBytes writes it whether it ends up true or false.
        bool tooLarge = !c.tooLarge;
        const unsigned n = inflateBytes(reinterpret_cast<const unsigned char*>(c.data.data()), unsigned(c.data.size()),
                                        &out, 360, c.maxSize, &tooLarge);
        EXPECT_EQ(out != nullptr, c.ok);
        EXPECT_EQ(tooLarge, c.tooLarge);
        if (c.ok) {
            EXPECT_EQ(std::string(reinterpret_cast<char*>(out), n), plain);
        }
        delete[] out;
    }
}

TEST(InflateBytes, EmptyStreamSucceedsWithNoBytes) {
    // A compressed empty input still has a header and a checksum. Inflating it must succeed with a
    // non-null buffer of zero bytes.
    const Inflated got = inflateString(zlibCompress(""), 16);
    EXPECT_TRUE(got.ok);
    EXPECT_EQ(got.bytes, "");
}

TEST(InflateBytes, RejectsDamagedTruncatedAndForeignInput) {
    const std::string plain = noiseBytes(5000);
    const std::string zlib = zlibCompress(plain);
    const std::string gzip = gzipCompress(plain);
    std::string flipped = zlib;
    // Flipping a byte mid-stream damages the deflate data; flipping the last byte damages the
    // Adler-32 checksum that ends a zlib stream.
    flipped[flipped.size() / 2] ^= 0x55;
    std::string badChecksum = zlib;
    badChecksum.back() ^= 1;

    // A stream that needs a preset dictionary.
    z_stream stream{};
    // Setting a preset dictionary marks the stream as needing it to inflate. inflateBytes has none
    // to give, so it must refuse the stream.
    deflateInit(&stream, 9);
    deflateSetDictionary(&stream, reinterpret_cast<const Bytef*>("dictionary"), 10);
    std::string withDictionary(256, '\0');
    std::string input = "dictionary dictionary";
    stream.next_in = reinterpret_cast<Bytef*>(input.data());
    stream.avail_in = uInt(input.size());
    stream.next_out = reinterpret_cast<Bytef*>(withDictionary.data());
    stream.avail_out = uInt(withDictionary.size());
    deflate(&stream, Z_FINISH);
    // total_out is the length of the finished stream; 256 bytes is room enough for 21 input bytes.
    withDictionary.resize(stream.total_out);
    deflateEnd(&stream);

    const struct {
        const char* name;
        std::string data;
    } cases[] = {
        {"zlib cut in half", zlib.substr(0, zlib.size() / 2)},
        {"zlib without its last byte", zlib.substr(0, zlib.size() - 1)},
        {"gzip cut in half", gzip.substr(0, gzip.size() / 2)},
        {"gzip header only", gzip.substr(0, 10)},
        {"flipped byte", flipped},
        {"bad checksum", badChecksum},
        {"preset dictionary", withDictionary},
        {"plain text", "not compressed at all"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        // The gzip header-only case is the first 10 bytes, the fixed gzip header with no deflate
        // data after it.
        SCOPED_TRACE(c.name);
        // A small hint makes a truncated stream ask for growth; it must still end.
        EXPECT_FALSE(inflateString(c.data, 64).ok);
    }
}

TEST_F(GzipFile, ReadsWholeFilesAcrossChunkBoundaries) {
    // Exactly one first chunk (a second read returns nothing), and several
    // chunks of data that does not compress.
    for (size_t size : {size_t(0), size_t(524288), size_t(524288 * 3 + 17)}) {
        SCOPED_TRACE(size);
        const std::string plain = noiseBytes(size, unsigned(size));
        scratch.write("file.gz", gzipCompress(plain));
        unsigned char* out = nullptr;
        const int n = inflateGzipFile((scratch.path() + "file.gz").c_str(), &out);
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(n, int(size));
        EXPECT_TRUE(std::memcmp(out, plain.data(), size) == 0);
        delete[] out;
    }
}

TEST_F(GzipFile, FailsWhenMissingOrTruncated) {
    const std::string packed = gzipCompress(noiseBytes(100000));
    scratch.write("cut.gz", packed.substr(0, packed.size() / 2));
    // Cutting the last 4 bytes leaves the gzip trailer incomplete.
    scratch.write("nochecksum.gz", packed.substr(0, packed.size() - 4));
    for (const char* name : {"missing.gz", "cut.gz", "nochecksum.gz", ""}) {
        SCOPED_TRACE(name);
        // out starts non-null, so each failure must reset it.
        unsigned char* out = reinterpret_cast<unsigned char*>(1);
        // An empty name is passed as it is, not joined to the folder, so it names no file.
        EXPECT_EQ(inflateGzipFile(*name ? (scratch.path() + name).c_str() : "", &out), -1);
        EXPECT_EQ(out, nullptr);
    }
}

TEST(Container, InflatesPlainContainersOfEachVersion) {
    const std::string plain = tileBytes(1000);
    // Versions 0 to 2 are accepted for an unenciphered container; version 3 is refused in the next
    // test.
    for (uint16_t version : {0, 1, 2}) {
        const Inflated got = inflateContainerString(container(plain, "CCZ!", version));
        ASSERT_TRUE(got.ok) << version;
        EXPECT_EQ(got.bytes, plain);
    }
}

TEST(Container, RefusesBadHeadersAndPayloads) {
    const std::string plain = tileBytes(1000);
    const std::string good = container(plain);
    // Rebuilds the good container with only bytes 12-15, the declared length, replaced.
    auto withLength = [&](uint32_t length) { return good.substr(0, 12) + bigEndian32(length) + good.substr(16); };
    const struct {
        const char* name;
        std::string data;
    } cases[] = {
        {"version 3", container(plain, "CCZ!", 3)},
        {"compression type 1", container(plain, "CCZ!", 0, 1)},
        {"unknown signature", container(plain, "CCZ?")},
        {"lower-case signature", container(plain, "ccz!")},
        {"shorter than the header", good.substr(0, 15)},
        {"header only", good.substr(0, 16)},
        {"payload cut short", good.substr(0, good.size() - 10)},
        {"declared length too small", withLength(uint32_t(plain.size() - 1))},
        {"declared length too large", withLength(uint32_t(plain.size() + 1))},
        {"absurd declared length", withLength(0xFFFFFFFFu)},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The header-only case has all 16 header bytes but no zlib stream, and the 15-byte case is
        // cut inside the header; both must fail.
        EXPECT_FALSE(inflateContainerString(c.data).ok);
    }
}

TEST_F(EncipheredContainer, NeedsTheRightKey) {
    const std::string plain = tileBytes(5000);  // longer than the 512 fully enciphered words
    setContainerKey(0x12345678, 0x9abcdef0, 0x0fedcba9, 0x87654321);
    const std::string file = encipher(container(plain, "CCZp", 0));
    // Checks that the keystream changed bytes from offset 12 on, so the success below comes from
    // deciphering.
    ASSERT_NE(file.substr(12), container(plain, "CCZp", 0).substr(12));

    const Inflated good = inflateContainerString(file);
    ASSERT_TRUE(good.ok);
    EXPECT_EQ(good.bytes, plain);

    // A key that differs by one bit in its last word must make inflation fail.
    setContainerKey(0x12345678, 0x9abcdef0, 0x0fedcba9, 0x87654320);
    EXPECT_FALSE(inflateContainerString(file).ok);

    setContainerKey(0x12345678, 0x9abcdef0, 0x0fedcba9, 0x87654321);
    // With the right key, a CCZp container is still refused at version 1 or with compression type
    // 1.
    EXPECT_FALSE(inflateContainerString(encipher(container(plain, "CCZp", 1))).ok);
    EXPECT_FALSE(inflateContainerString(encipher(container(plain, "CCZp", 0, 1))).ok);
}

TEST_F(EncipheredContainer, KeystreamCoversTheFirst512WordsThenEvery64th) {
    setContainerKey(1, 2, 3, 4);
    std::string words(4 * 700, '\0');
    // 700 zero words show the keystream directly: in the first 512 words almost every word
    // changes, and after that only words at a multiple of 64 change, which are 512, 576 and 640.
    ASSERT_TRUE(applyContainerKeystream(reinterpret_cast<unsigned char*>(words.data()), words.size()));
    auto word = [&](size_t i) { return words.substr(i * 4, 4); };
    const std::string zero(4, '\0');
    int changed = 0;
    for (size_t i = 0; i < 512; ++i) changed += word(i) != zero;
    EXPECT_GT(changed, 500);  // a keystream word of zero is possible, not likely
    for (size_t i = 512; i < 700; ++i) {
        if (i % 64 == 0)
            EXPECT_NE(word(i), zero) << i;
        else
            EXPECT_EQ(word(i), zero) << i;
    }
}

TEST_F(EncipheredContainer, KeystreamTouchesOnlyWholeWords) {
    setContainerKey(1, 2, 3, 4);
    std::string bytes(7, '\0');
    ASSERT_TRUE(applyContainerKeystream(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size()));
    // 7 bytes are one whole word and three spare bytes; only the word is changed.
    EXPECT_EQ(bytes.substr(4), std::string(3, '\0'));
}

TEST_F(EncipheredContainer, WithoutKeyFailsWithAMessage) {
    ScratchFolder scratch;
    scratch.write("atlas.pvr.ccz", container("payload", "CCZp", 0));
    // With no key set, even a zero-length request reports failure.
    ASSERT_FALSE(applyContainerKeystream(nullptr, 0));

    ::testing::internal::CaptureStderr();
    unsigned char* out = nullptr;
    const int n = inflateContainerFile((scratch.path() + "atlas.pvr.ccz").c_str(), &out);
    const std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(n, -1);
    EXPECT_EQ(out, nullptr);
    EXPECT_NE(message.find("atlas.pvr.ccz"), std::string::npos) << message;
    EXPECT_NE(message.find("no key"), std::string::npos) << message;
}

TEST_F(ContainerFile, IsFoundThroughTheSearchPath) {
    const std::string plain = tileBytes(300);
    scratch.write("tex.ccz", container(plain));
    scratch.write("empty.ccz", "");
    unsigned char* out = nullptr;
    // The bare name resolves against the scratch folder, and the result is the plain data's
    // length.
    ASSERT_EQ(inflateContainerFile("tex.ccz", &out), int(plain.size()));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), plain.size()), plain);
    delete[] out;
    // An empty file is shorter than the header, so it fails just as a missing one does.
    for (const char* name : {"missing.ccz", "empty.ccz"}) {
        out = reinterpret_cast<unsigned char*>(1);
        EXPECT_EQ(inflateContainerFile(name, &out), -1) << name;
        EXPECT_EQ(out, nullptr);
    }
}
