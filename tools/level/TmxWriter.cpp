/*
 * Writes a Level as TMX text: each layer's gids become little-endian 32-bit words, zlib-compressed
 * with compress2 and Base64-encoded by hand, and each object becomes a one-tile rectangle in pixel
 * coordinates. Layer ids run 1 to n in level order and the object group takes n + 1, matching the
 * nextlayerid and nextobjectid written in the map header.
 */
#include "TmxWriter.h"

#include <zlib.h>

#include <algorithm>
#include <sstream>

#include "kit/XmlText.h"

namespace mlevel {

namespace {

std::string base64(const unsigned char* data, size_t size) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Each three bytes give four characters, and a short last group is padded: 4 bytes make 8
    // characters, the last two '='.
    for (size_t i = 0; i < size; i += 3) {
        uint32_t chunk = uint32_t(data[i]) << 16;
        if (i + 1 < size) chunk |= uint32_t(data[i + 1]) << 8;
        if (i + 2 < size) chunk |= data[i + 2];
        out += alphabet[(chunk >> 18) & 63];
        out += alphabet[(chunk >> 12) & 63];
        out += i + 1 < size ? alphabet[(chunk >> 6) & 63] : '=';
        out += i + 2 < size ? alphabet[chunk & 63] : '=';
    }
    return out;
}

std::string zlibBase64(const std::vector<uint32_t>& gids) {
    std::vector<unsigned char> bytes;
    for (uint32_t gid : gids)
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(uint8_t(gid >> shift));
    // compressBound is the worst case; compress2 shrinks packedSize to the bytes actually written,
    // so only those are encoded.
    uLongf packedSize = compressBound(uLong(bytes.size()));
    std::vector<unsigned char> packed(packedSize);
    compress2(packed.data(), &packedSize, bytes.data(), uLong(bytes.size()), Z_DEFAULT_COMPRESSION);
    return base64(packed.data(), packedSize);
}

}  // namespace

std::string tmxXml(const Level& level, const std::string& tsxFile, int tileSize) {
    const int layerCount = int(level.layers.size());
    std::ostringstream x;
    // nextlayerid is layerCount + 2 because layers take ids 1..n and the object group n + 1;
    // objects are numbered from 1, so the next id is their count + 1.
    x << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<map version=\"1.8\" tiledversion=\"1.8.2\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\""
      << level.width << "\" height=\"" << level.height << "\" tilewidth=\"" << tileSize << "\" tileheight=\""
      << tileSize << "\" infinite=\"0\" nextlayerid=\"" << layerCount + 2 << "\" nextobjectid=\""
      << level.objects.size() + 1 << "\">\n"
      << " <tileset firstgid=\"1\" source=\"" << mkit::xmlEscape(tsxFile) << "\"/>\n";
    for (int i = 0; i < layerCount; ++i) {
        const LevelLayer& layer = level.layers[i];
        x << " <layer id=\"" << i + 1 << "\" name=\"" << mkit::xmlEscape(layer.name) << "\" width=\"" << level.width
          << "\" height=\"" << level.height << "\">\n"
          << "  <data encoding=\"base64\" compression=\"zlib\">\n"
          << "   " << zlibBase64(layer.gids) << "\n"
          << "  </data>\n"
          << " </layer>\n";
    }
    x << " <objectgroup id=\"" << layerCount + 1 << "\" name=\"Abstract\">\n";
    int id = 1;
    for (const LevelObject& o : level.objects) {
        // Top-left pixel corner of the cell: column 3 with 16-pixel tiles gives x 48.
        x << "  <object id=\"" << id++ << "\" name=\"" << mkit::xmlEscape(o.name) << "\" x=\"" << o.column * tileSize
          << "\" y=\"" << o.row * tileSize << "\" width=\"" << tileSize << "\" height=\"" << tileSize << "\"";
        if (o.properties.empty()) {
            x << "/>\n";
            continue;
        }
        // Sorted by name, as Tiled saves them, so a map re-saved there is unchanged.
        auto properties = o.properties;
        // Pairs compare by key first, then by value for equal keys.
        std::sort(properties.begin(), properties.end());
        x << ">\n   <properties>\n";
        for (const auto& [key, value] : properties)
            x << "    <property name=\"" << mkit::xmlEscape(key) << "\" value=\"" << mkit::xmlEscape(value) << "\"/>\n";
        x << "   </properties>\n  </object>\n";
    }
    x << " </objectgroup>\n</map>\n";
    return x.str();
}

}  // namespace mlevel
