/*
 * Writes TMX map and TSX tileset text from plain structs. TmxMap::xml writes the map header, then
 * each tileset through mapXml, then each layer, and last each object group. Each layer's tiles are
 * packed by gidBytes, then compressed and Base64-encoded by encodedData. The shared attribute and
 * body helpers let an embedded tileset and an external TSX file carry the same content.
 */
#include "tests/support/TmxBuilder.h"

#include <algorithm>

#include "kit/XmlText.h"
#include "tests/support/CompressBytes.h"

namespace vm::test {

namespace {

using mkit::xmlEscape;

std::string propertiesXml(const PropertyList& properties, const std::string& indent) {
    // An empty list writes nothing, instead of an empty properties element.
    if (properties.empty()) return {};
    std::string out = indent + "<properties>\n";
    for (const auto& [name, value] : properties) {
        out += indent + " <property name=\"" + xmlEscape(name) + "\" value=\"" + xmlEscape(value) + "\"/>\n";
    }
    return out + indent + "</properties>\n";
}

std::string tilesetBody(const TmxTileset& t, const std::string& indent) {
    std::string out;
    if (t.tileOffsetX != 0 || t.tileOffsetY != 0) {
        out += indent + "<tileoffset x=\"" + std::to_string(t.tileOffsetX) + "\" y=\"" +
               std::to_string(t.tileOffsetY) + "\"/>\n";
    }
    out += propertiesXml(t.properties, indent);
    // The trans attribute appears only when a colour key is set. Image width and height are always
    // written.
    out += indent + "<image source=\"" + xmlEscape(t.image) + "\"" +
           (t.trans.empty() ? std::string() : " trans=\"" + t.trans + "\"") + " width=\"" +
           std::to_string(t.imageWidth) + "\" height=\"" + std::to_string(t.imageHeight) + "\"/>\n";
    // tileProperties is a std::map, so tiles come out in ascending id order.
    for (const auto& [id, properties] : t.tileProperties) {
        out += indent + "<tile id=\"" + std::to_string(id) + "\">\n";
        out += propertiesXml(properties, indent + " ");
        out += indent + "</tile>\n";
    }
    return out;
}

std::string tilesetAttributes(const TmxTileset& t) {
    std::string out = "name=\"" + xmlEscape(t.name) + "\" tilewidth=\"" + std::to_string(t.tileWidth) +
                      "\" tileheight=\"" + std::to_string(t.tileHeight) + "\"";
    // Spacing and margin are written only when they are nonzero. Tilecount and columns are always
    // written, derived from the image size.
    if (t.spacing) out += " spacing=\"" + std::to_string(t.spacing) + "\"";
    if (t.margin) out += " margin=\"" + std::to_string(t.margin) + "\"";
    return out + " tilecount=\"" + std::to_string(t.tileCount()) + "\" columns=\"" + std::to_string(t.columns()) +
           "\"";
}

}  // namespace

TmxTileset TmxTileset::embedded(std::string name, uint32_t firstGid, std::string image, int imageWidth,
                                int imageHeight, int tileSide) {
    TmxTileset t;
    t.name = std::move(name);
    t.firstGid = firstGid;
    t.image = std::move(image);
    t.imageWidth = imageWidth;
    t.imageHeight = imageHeight;
    t.tileWidth = t.tileHeight = tileSide;
    return t;
}

// Each tile takes its width plus one spacing, except the last, and a margin sits on both sides. A
// 70-wide image with margin 1, spacing 2 and 16-pixel tiles gives (70 − 2 + 2) / 18 = 3. Integer
// division drops any leftover pixels.
int TmxTileset::columns() const { return (imageWidth - 2 * margin + spacing) / (tileWidth + spacing); }

int TmxTileset::tileCount() const {
    // Rows are counted the same way from the height: a 64×64 image of 16-pixel tiles has 4 × 4 =
    // 16 tiles.
    return columns() * ((imageHeight - 2 * margin + spacing) / (tileHeight + spacing));
}

std::string TmxTileset::mapXml() const {
    // An external tileset writes only firstgid and source; everything else goes into tsxXml.
    if (!source.empty()) {
        return " <tileset firstgid=\"" + std::to_string(firstGid) + "\" source=\"" + xmlEscape(source) + "\"/>\n";
    }
    return " <tileset firstgid=\"" + std::to_string(firstGid) + "\" " + tilesetAttributes(*this) + ">\n" +
           tilesetBody(*this, "  ") + " </tileset>\n";
}

std::string TmxTileset::tsxXml() const {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tileset version=\"1.10\" tiledversion=\"1.10.2\" " +
           tilesetAttributes(*this) + ">\n" + tilesetBody(*this, " ") + "</tileset>\n";
}

TmxLayer TmxLayer::filled(std::string name, int width, int height, uint32_t gid) {
    TmxLayer layer;
    layer.name = std::move(name);
    layer.width = width;
    layer.height = height;
    // The layer gets width × height entries, computed in size_t, all set to gid.
    layer.gids.assign(size_t(width) * height, gid);
    return layer;
}

std::string gidBytes(const std::vector<uint32_t>& gids) {
    std::string bytes;
    for (uint32_t gid : gids) {
        // Lowest byte first: gid 258 becomes the bytes 02 01 00 00.
        for (int shift = 0; shift < 32; shift += 8) bytes += char((gid >> shift) & 0xFF);
    }
    return bytes;
}

std::string TmxLayer::encodedData() const {
    std::string bytes = gidBytes(gids);
    // Any other compression value, the empty one included, leaves the bytes raw before Base64.
    if (compression == "zlib") bytes = zlibCompress(bytes);
    if (compression == "gzip") bytes = gzipCompress(bytes);
    return base64Encode(bytes);
}

std::string base64Encode(const std::string& bytes) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Each full group of three bytes becomes four characters of six bits each, highest bits first.
    for (; i + 2 < bytes.size(); i += 3) {
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 | uint8_t(bytes[i + 2]);
        for (int shift = 18; shift >= 0; shift -= 6) out += alphabet[(v >> shift) & 63];
    }
    // One byte left over gives two characters and "=="; two give three characters and "=". For
    // example, "Ma" encodes as "TWE=".
    if (i + 1 == bytes.size()) {
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::string TmxMap::xml() const {
    // nextobjectid is one past the largest object id, or 1 when there are no objects. Object ids
    // are written as given, not renumbered.
    int nextObjectId = 1;
    for (const TmxObjectGroup& g : objectGroups) {
        for (const TmxObject& o : g.objects) nextObjectId = std::max(nextObjectId, o.id + 1);
    }
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // Layers and object groups share one id counter that starts at 1, so nextlayerid is their
    // count plus one. Two layers and one group take ids 1 to 3 and give 4.
    out += "<map version=\"1.10\" tiledversion=\"1.10.2\" orientation=\"" + orientation +
           "\" renderorder=\"right-down\" width=\"" + std::to_string(width) + "\" height=\"" +
           std::to_string(height) + "\" tilewidth=\"" + std::to_string(tileWidth) + "\" tileheight=\"" +
           std::to_string(tileHeight) + "\" infinite=\"0\" nextlayerid=\"" +
           std::to_string(layers.size() + objectGroups.size() + 1) + "\" nextobjectid=\"" +
           std::to_string(nextObjectId) + "\">\n";
    out += propertiesXml(properties, " ");
    for (const TmxTileset& t : tilesets) out += t.mapXml();
    int id = 1;
    for (const TmxLayer& l : layers) {
        out += " <layer id=\"" + std::to_string(id++) + "\" name=\"" + xmlEscape(l.name) + "\" width=\"" +
               std::to_string(l.width) + "\" height=\"" + std::to_string(l.height) + "\"";
        if (!l.visible) out += " visible=\"0\"";
        if (!l.opacity.empty()) out += " opacity=\"" + l.opacity + "\"";
        out += ">\n";
        out += propertiesXml(l.properties, "  ");
        out += "  <data encoding=\"" + l.encoding + "\"";
        if (!l.compression.empty()) out += " compression=\"" + l.compression + "\"";
        out += ">\n   " + l.encodedData() + "\n  </data>\n </layer>\n";
    }
    for (const TmxObjectGroup& g : objectGroups) {
        out += " <objectgroup id=\"" + std::to_string(id++) + "\" name=\"" + xmlEscape(g.name) + "\">\n";
        out += propertiesXml(g.properties, "  ");
        for (const TmxObject& o : g.objects) {
            out += "  <object id=\"" + std::to_string(o.id) + "\"";
            if (!o.name.empty()) out += " name=\"" + xmlEscape(o.name) + "\"";
            if (!o.type.empty()) out += " type=\"" + xmlEscape(o.type) + "\"";
            out += " x=\"" + std::to_string(o.x) + "\" y=\"" + std::to_string(o.y) + "\"";
            // A zero width or height is left out.
            if (o.width) out += " width=\"" + std::to_string(o.width) + "\"";
            if (o.height) out += " height=\"" + std::to_string(o.height) + "\"";
            // An object with no properties and no polygon closes itself. Otherwise child elements
            // follow, properties before the polygon.
            if (o.properties.empty() && o.polygon.empty()) {
                out += "/>\n";
                continue;
            }
            out += ">\n" + propertiesXml(o.properties, "   ");
            if (!o.polygon.empty()) out += "   <polygon points=\"" + o.polygon + "\"/>\n";
            out += "  </object>\n";
        }
        out += " </objectgroup>\n";
    }
    return out + "</map>\n";
}

}  // namespace vm::test
