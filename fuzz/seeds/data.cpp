// Writes the seed corpora of the fuzzers: small valid inputs of every kind
// each fuzzer reads, made here rather than copied from anywhere.
//   seeds_data <folder>   ->  <folder>/<fuzzer>/seed-N
#include <sys/stat.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/data/Compression.h"

namespace {

// Compresses the whole input at level 9 in one Z_FINISH call; windowBits 15 makes a zlib stream
// and 31 a gzip one. The buffer is deflateBound plus 32 bytes so one call can finish, then it is
// trimmed to total_out.
std::string deflateWith(const std::string& bytes, int windowBits) {
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, uLong(bytes.size())) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Padded standard base64: each full 3 bytes become 4 characters, a trailing byte becomes 2
// characters and "==", two trailing bytes become 3 and "=". For "M" (0x4D) the value is 0x4D0000,
// whose top 6-bit groups are 19 and 16, giving "TQ==".
std::string base64(const std::string& bytes) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const uint32_t v = uint8_t(bytes[i]) << 16 | uint8_t(bytes[i + 1]) << 8 | uint8_t(bytes[i + 2]);
        for (int shift : {18, 12, 6, 0}) out += alphabet[(v >> shift) & 63];
    }
    if (bytes.size() - i == 1) {
        const uint32_t v = uint8_t(bytes[i]) << 16;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += "==";
    } else if (bytes.size() - i == 2) {
        const uint32_t v = uint8_t(bytes[i]) << 16 | uint8_t(bytes[i + 1]) << 8;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

// Tile ids as 4 raw bytes each in host byte order, cycling 1 to 5, with the top bit also set on
// indexes 0, 11, 22 and so on; 81 tiles make 324 bytes.
std::string tiles(size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t gid = uint32_t(i % 5 + 1) | (i % 11 == 0 ? 0x80000000u : 0);
        out.append(reinterpret_cast<const char*>(&gid), 4);
    }
    return out;
}

// Big-endian 32-bit value: 3600 gives 00 00 0E 10.
std::string be32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

// A 16-byte header before a zlib stream: 4 signature bytes, two zero bytes and the big-endian
// version, a zero word, then the payload's big-endian length.
std::string container(const std::string& payload, const char* signature, uint16_t version) {
    std::string out(signature, 4);
    out += std::string{0, 0, char(version >> 8), char(version)};
    out += be32(0) + be32(uint32_t(payload.size())) + deflateWith(payload, 15);
    return out;
}

// The result of mkdir is ignored, so an existing folder is reused; seeds are written as seed-0,
// seed-1 and on, and a file that cannot be opened is skipped.
void writeSeeds(const std::string& folder, const std::vector<std::string>& seeds) {
    mkdir(folder.c_str(), 0755);
    for (size_t i = 0; i < seeds.size(); ++i) {
        const std::string path = folder + "/seed-" + std::to_string(i);
        FILE* file = std::fopen(path.c_str(), "wb");
        if (!file) continue;
        std::fwrite(seeds[i].data(), 1, seeds[i].size(), file);
        std::fclose(file);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const std::string root = argv[1];
    mkdir(root.c_str(), 0755);

    const std::string head =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n";
    // Booleans, an integer, nested dictionaries, an escaped ampersand, a real, an empty array and
    // dictionary, a date and data.
    writeSeeds(root + "/plist",
               {head + "<dict><key>a</key><true/><key>b</key><integer>7</integer></dict></plist>",
                head + "<dict><key>frames</key><dict><key>hero_down_1.png</key><dict><key>frame</key>"
                       "<string>{{0,0},{16,16}}</string><key>rotated</key><false/></dict></dict>"
                       "<key>metadata</key><dict><key>format</key><integer>2</integer><key>size</key>"
                       "<string>{64,64}</string></dict></dict></plist>",
                head + "<array><string>a&amp;b</string><real>0.5</real><array/><dict/></array></plist>",
                head + "<dict><key>d</key><date>2024-01-01T00:00:00Z</date><key>x</key><data>QUJD</data></dict>"});

    // Opens the metadata dictionary up to the format number, which each seed appends.
    const std::string sheetTail = "<key>metadata</key><dict><key>format</key><integer>";
    // Three frame layouts: separate x, y, width and offset keys with no metadata; frame, offset
    // and sourceSize with format 2; textureRect and sprite keys with aliases and format 3. The
    // last seed is a bare rect string with a fraction, a negative and an exponent.
    writeSeeds(root + "/sprite_sheet",
               {head + "<dict><key>frames</key><dict><key>a.png</key><dict><key>x</key><string>2</string>"
                       "<key>y</key><string>4</string><key>width</key><string>10</string><key>height</key>"
                       "<string>20</string><key>offsetX</key><string>1</string><key>offsetY</key>"
                       "<string>-1</string><key>originalWidth</key><string>-16</string><key>originalHeight</key>"
                       "<string>24</string></dict></dict></dict></plist>",
                head + "<dict><key>frames</key><dict><key>b.png</key><dict><key>frame</key>"
                       "<string>{{2,4},{10,20}}</string><key>offset</key><string>{1,-1}</string>"
                       "<key>sourceSize</key><string>{16,24}</string><key>rotated</key><true/></dict></dict>" +
                    sheetTail + "2</integer></dict></dict></plist>",
                head + "<dict><key>frames</key><dict><key>c.png</key><dict><key>textureRect</key>"
                       "<string>{{2,4},{10,20}}</string><key>spriteSize</key><string>{10,20}</string>"
                       "<key>spriteOffset</key><string>{1,-1}</string><key>spriteSourceSize</key>"
                       "<string>{16,24}</string><key>textureRotated</key><true/><key>aliases</key><array>"
                       "<string>c</string></array></dict></dict>" +
                    sheetTail + "3</integer></dict></dict></plist>",
                "{{0.5,-3},{1e1,2}}"});

    const std::string layer = tiles(81);
    // Base64 of zlib and gzip streams, raw streams, line-broken base64 and plain base64; in the
    // first seed the bytes 0x01 0x44 give the fuzzer's size hint 1 << 4 | 0x44 = 84.
    writeSeeds(root + "/base64_inflate",
               {std::string("\x01\x44") + base64(deflateWith(layer, 15)),
                std::string("\x00\x10") + base64(deflateWith(layer, 31)),
                std::string("\x00\x00") + deflateWith(layer, 15),
                std::string("\x00\x01") + deflateWith(tiles(2000), 31),
                std::string("\x00\x08") + "TWFu\nTWE=\r\nTQ==", std::string("\x00\x08") + base64(layer)});

    // Built as a plain container under the enciphered signature, then enciphered in place.
    std::string enciphered = container(tiles(900), "CCZp", 0);
    vm::setContainerKey(0x01234567, 0x89abcdef, 0xfedcba98, 0x76543210);  // the fuzzer's key
    // The keystream covers byte 12 onward, leaving signature, version and zero word readable; the
    // key set just above is the one the container fuzzer sets.
    vm::applyContainerKeystream(reinterpret_cast<unsigned char*>(&enciphered[12]), enciphered.size() - 12);
    writeSeeds(root + "/container", {container(tiles(64), "CCZ!", 0), container(tiles(3000), "CCZ!", 2),
                                     container("", "CCZ!", 1), enciphered});

    // Stored values with LF and CRLF line ends, an empty root, a document cut off mid-tag and an
    // empty file.
    writeSeeds(root + "/user_default",
               {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<userDefaultRoot>\n    <MaxLevel>5</MaxLevel>\n"
                "</userDefaultRoot>\n",
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<userDefaultRoot/>\n",
                "<?1.0?>\r\n<userDefaultRoot>\r\n\t<MaxLevel>12</MaxLevel>\r\n\t<Other/>\r\n</userDefaultRoot>\r\n",
                "<?xml version=\"1.0\"?>\n<userDefaultRoot>\n    <MaxLevel>7</Max", ""});

    // Key lines before any section, sections with CRLF, unclosed and empty brackets, and an empty
    // file.
    writeSeeds(root + "/settings_store",
               {"Startup\nhide_gui\n[Startup]\nhide_gui=YES\n",
                "[Software\\Imagination Technologies\\PVRVFRame\\STARTUP]\r\nhide_gui=NO\r\n\r\n[Other]\r\nx=1\r\n",
                "A\n[k\n[A]\n[k=v]\n", "[Startup]\n[]\r\r", ""});

    // Commented lines using a named key and a numeric key code, then a word in place of a frame
    // and an action other than press, down or up.
    writeSeeds(root + "/input_script",
               {"# frame action key\n30 press Right  # down at 30, up at 31\n60 down Space\n75 up Space\n",
                "0 press 38\n1 press Return\n2 down F12\n2 up a\n", "ten press Right\n", "5 jump Left\n"});
    return 0;
}
