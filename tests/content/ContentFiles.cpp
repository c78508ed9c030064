/*
 * Independent readers that tests use to check built game content. They find the content and source
 * folders from environment variables, read files whole and split the manifest into words. They
 * parse PNG images, sprite-sheet property lists, WAV audio, BMFont text descriptions and TSX
 * tilesets into the plain structs of the header. Each parser takes the whole file as a string or
 * byte buffer and fills its out struct; on the first problem it returns false with a message in
 * error, and the struct may be left partly filled. reconstructFrame combines a decoded texture
 * with a parsed SheetFrame to rebuild the untrimmed picture a sprite shows, and the functions
 * share no state.
 */
#include "ContentFiles.h"

#include <png.h>
#include <tinyxml2.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace content_test {

namespace {

// An unset variable and an empty one both yield the fallback, so a MURK_CONTENT_DIR of "" still
// means "game".
std::string envOr(const char* name, const char* fallback) {
    const char* v = getenv(name);
    return v && *v ? v : fallback;
}

// "{a,b}" -> a, b; false unless exactly two numbers.
bool parsePair(const std::string& s, double& a, double& b) {
    // Five characters is the shortest form that can hold two numbers, as in "{1,2}".
    if (s.size() < 5 || s.front() != '{' || s.back() != '}') return false;
    std::string inner = s.substr(1, s.size() - 2);
    size_t comma = inner.find(',');
    // A second comma would mean three values, which is refused.
    if (comma == std::string::npos || inner.find(',', comma + 1) != std::string::npos) return false;
    char* end = nullptr;
    // Each number must fill its whole field: strtod has to stop exactly at the comma and then at
    // the end, so "{1,2x}" is refused while "{3,-4.5}" gives a = 3, b = -4.5.
    a = strtod(inner.c_str(), &end);
    if (end != inner.c_str() + comma) return false;
    b = strtod(inner.c_str() + comma + 1, &end);
    return *end == '\0';
}

bool parseRect(const std::string& s, SheetFrame& f) {
    // {{x,y},{w,h}}
    if (s.size() < 11 || s.compare(0, 1, "{") != 0 || s.back() != '}') return false;
    // Stripping the outer braces of "{{2,3},{4,5}}" leaves "{2,3},{4,5}". "},{" is found at 4, so
    // the first pair runs up to and including index 4, "{2,3}", and the second starts two past it,
    // "{4,5}".
    std::string inner = s.substr(1, s.size() - 2);
    size_t split = inner.find("},{");
    if (split == std::string::npos) return false;
    return parsePair(inner.substr(0, split + 1), f.x, f.y) && parsePair(inner.substr(split + 2), f.w, f.h);
}

// The key is searched with a leading space and a trailing '=', so asking for "x" does not match
// inside " xoffset=". A miss sets ok to false and a hit leaves ok as it was, so callers can chain
// lookups and test ok once.
int intAfter(const std::string& line, const std::string& key, bool& ok) {
    size_t at = line.find(" " + key + "=");
    if (at == std::string::npos) {
        ok = false;
        return 0;
    }
    // The value starts after the space, the key and '='. atoi gives 0 for a non-number without
    // touching ok.
    return atoi(line.c_str() + at + key.size() + 2);
}

}  // namespace

std::string contentDir() { return envOr("MURK_CONTENT_DIR", "game"); }
#ifndef MURK_SOURCE_DIR_DEFAULT
#define MURK_SOURCE_DIR_DEFAULT "."
#endif
std::string sourceDir() { return envOr("MURK_SOURCE_DIR", MURK_SOURCE_DIR_DEFAULT); }

bool readFile(const std::string& path, std::string& out) {
    // Binary mode keeps the bytes exactly, which the PNG and WAV readers need; false means only
    // that the file could not be opened.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

std::vector<ManifestEntry> loadManifest() {
    std::vector<ManifestEntry> entries;
    std::string text;
    // A missing manifest gives an empty list, so loops over it do nothing.
    if (!readFile(sourceDir() + "/content/manifest.txt", text)) return entries;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        ManifestEntry e;
        // Blank lines fail the first extraction, and lines whose first word starts with '#' are
        // comments; both are skipped. A successful extraction guarantees kind has a first
        // character.
        if (!(words >> e.kind) || e.kind[0] == '#') continue;
        std::string w;
        while (words >> w) e.args.push_back(w);
        entries.push_back(e);
    }
    return entries;
}

std::vector<std::string> expandDirections(const std::string& pattern) {
    // Only the first "{dir}" is replaced, and 5 is its length. "walk_{dir}.png" becomes
    // walk_up.png, walk_down.png, walk_left.png and walk_right.png in that order, while a name
    // without it comes back alone.
    size_t at = pattern.find("{dir}");
    if (at == std::string::npos) return {pattern};
    std::vector<std::string> out;
    for (const char* d : {"up", "down", "left", "right"})
        out.push_back(pattern.substr(0, at) + d + pattern.substr(at + 5));
    return out;
}

bool decodePngBytes(const std::vector<uint8_t>& bytes, Picture& out, std::string& error) {
    png_image image;
    // libpng's simplified API needs the struct zeroed and its version set before the first call.
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        error = image.message;
        return false;
    }
    // Choosing RGBA after the header is read makes finish_read convert any stored colour type to
    // four bytes per pixel, the layout of Pixel.
    image.format = PNG_FORMAT_RGBA;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    // The buffer must be sized before finish_read writes into it. A row stride of 0 tells libpng
    // the rows are packed, top row first.
    out.pixels.assign(static_cast<size_t>(out.width) * out.height, Pixel{0, 0, 0, 0});
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
        error = image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

bool decodePng(const std::string& path, Picture& out, std::string& error) {
    std::string bytes;
    if (!readFile(path, bytes)) {
        error = path + ": cannot read";
        return false;
    }
    if (!decodePngBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()), out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

bool parseSheet(const std::string& xml, Sheet& out, std::string& error) {
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.c_str(), xml.size()) != tinyxml2::XML_SUCCESS) {
        error = doc.ErrorStr();
        return false;
    }
    // The expected layout is plist > dict, with "metadata" and "frames" keys inside it.
    const tinyxml2::XMLElement* root = doc.FirstChildElement("plist");
    root = root ? root->FirstChildElement("dict") : nullptr;
    if (!root) {
        error = "no root dictionary";
        return false;
    }
    // In a property list each key element is followed by its value element, so this returns the
    // element after the first matching key, or null when none matches.
    auto valueOf = [](const tinyxml2::XMLElement* dict, const char* key) -> const tinyxml2::XMLElement* {
        for (const tinyxml2::XMLElement* k = dict->FirstChildElement("key"); k; k = k->NextSiblingElement("key"))
            if (k->GetText() && strcmp(k->GetText(), key) == 0) return k->NextSiblingElement();
        return nullptr;
    };
    const tinyxml2::XMLElement* meta = valueOf(root, "metadata");
    // Metadata is optional; without it format keeps its default of -1 and textureFileName stays
    // empty.
    if (meta) {
        const tinyxml2::XMLElement* format = valueOf(meta, "format");
        if (format && format->GetText()) out.format = atoi(format->GetText());
        const tinyxml2::XMLElement* tex = valueOf(meta, "textureFileName");
        if (tex && tex->GetText()) out.textureFileName = tex->GetText();
    }
    const tinyxml2::XMLElement* frames = valueOf(root, "frames");
    if (!frames || strcmp(frames->Name(), "dict") != 0) {
        error = "no frames dictionary";
        return false;
    }
    // order records the document order, because the map sorts by name. A name given twice is
    // pushed to order twice, while the map keeps the later frame.
    for (const tinyxml2::XMLElement* k = frames->FirstChildElement("key"); k; k = k->NextSiblingElement("key")) {
        const tinyxml2::XMLElement* d = k->NextSiblingElement();
        const std::string name = k->GetText() ? k->GetText() : "";
        if (!d || strcmp(d->Name(), "dict") != 0) {
            error = name + ": not a dictionary";
            return false;
        }
        SheetFrame f;
        const tinyxml2::XMLElement* rect = valueOf(d, "frame");
        const tinyxml2::XMLElement* offset = valueOf(d, "offset");
        const tinyxml2::XMLElement* size = valueOf(d, "sourceSize");
        // rotated's value is an empty <true/> or <false/> element, so only its presence is checked
        // here; its element name is read below.
        const tinyxml2::XMLElement* rotated = valueOf(d, "rotated");
        if (!rect || !rect->GetText() || !parseRect(rect->GetText(), f) || !offset || !offset->GetText() ||
            !parsePair(offset->GetText(), f.offsetX, f.offsetY) || !size || !size->GetText() ||
            !parsePair(size->GetText(), f.sourceW, f.sourceH) || !rotated) {
            error = name + ": frame, offset, rotated or sourceSize missing or malformed";
            return false;
        }
        f.rotated = strcmp(rotated->Name(), "true") == 0;
        out.order.push_back(name);
        out.frames[name] = f;
    }
    return true;
}

Picture reconstructFrame(const Picture& texture, const SheetFrame& f) {
    Picture out;
    // The output has the untrimmed size and starts fully transparent, so any pixel the trimmed
    // rectangle does not cover stays clear.
    out.width = static_cast<int>(f.sourceW);
    out.height = static_cast<int>(f.sourceH);
    out.pixels.assign(static_cast<size_t>(out.width) * out.height, Pixel{0, 0, 0, 0});
    // Where the trimmed part sits, from the bottom-left corner (y up), as a
    // sprite places its quad.
    const double left = f.offsetX + (f.sourceW - f.w) / 2;
    // With sourceW 8, w 3 and offsetX 0.5, left = 0.5 + 2.5 = 3. With sourceH 6, h 3 and offsetY
    // 0.5, bottom = 2, and oy = 6 - 2 - 3 = 1 turns that into rows counted from the top.
    const double bottom = f.offsetY + (f.sourceH - f.h) / 2;
    const int ox = static_cast<int>(left);
    const int oy = static_cast<int>(f.sourceH - bottom - f.h);
    for (int y = 0; y < static_cast<int>(f.h); ++y)
        for (int x = 0; x < static_cast<int>(f.w); ++x) {
            // A rotated frame is stored turned clockwise: the picture's
            // (x, y) lives at (x0 + h - 1 - y, y0 + x).
            int tx = f.rotated ? static_cast<int>(f.x + f.h - 1 - y) : static_cast<int>(f.x) + x;
            // For a rotated frame with h = 5, the picture's (0, 0) is read from (x0 + 4, y0) and
            // (0, 4) from (x0, y0).
            int ty = f.rotated ? static_cast<int>(f.y) + x : static_cast<int>(f.y) + y;
            int px = ox + x, py = oy + y;
            // Points outside the texture or the output are skipped rather than read or written.
            if (tx < 0 || ty < 0 || tx >= texture.width || ty >= texture.height) continue;
            if (px < 0 || py < 0 || px >= out.width || py >= out.height) continue;
            out.pixels[static_cast<size_t>(py) * out.width + px] = texture.at(tx, ty);
        }
    return out;
}

bool parseWav(const std::string& b, WavInfo& out, std::string& error) {
    // These are little-endian reads of four and two bytes. The uint8_t casts keep bytes above 127
    // from sign-extending.
    auto u32 = [&](size_t at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
               static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
    };
    auto u16 = [&](size_t at) {
        return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
    };
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) {
        error = "not a RIFF WAVE file";
        return false;
    }
    // The RIFF size counts everything after its own eight header bytes.
    if (u32(4) + 8 != b.size()) {
        error = "RIFF size does not match the file size";
        return false;
    }
    bool haveFormat = false;
    size_t at = 12;
    // Each chunk has four bytes of id, four of size, then its body, padded to an even length.
    while (at + 8 <= b.size()) {
        const std::string id = b.substr(at, 4);
        const uint32_t size = u32(at + 4);
        if (at + 8 + size > b.size()) {
            error = "chunk '" + id + "' runs past the end";
            return false;
        }
        // Only the first 16 bytes of fmt are read: the format tag at 0, channels at 2, rate at 4
        // and bits per sample at 14. A later fmt chunk overwrites an earlier one.
        if (id == "fmt " && size >= 16) {
            out.format = u16(at + 8);
            out.channels = u16(at + 10);
            out.rate = static_cast<int>(u32(at + 12));
            out.bits = u16(at + 22);
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat || out.bits != 16 || out.channels < 1) {
                error = "data before a 16-bit format chunk";
                return false;
            }
            // One frame holds a sample per channel, and only its first two bytes, the first
            // channel, are kept. For stereo, frames are 4 bytes, so samples come from offsets 0,
            // 4, 8 and so on, and a trailing partial frame is dropped.
            const size_t frame = 2u * out.channels;
            for (size_t i = 0; i + frame <= size; i += frame)
                out.samples.push_back(static_cast<int16_t>(u16(at + 8 + i)));
            // Parsing stops at the first data chunk, so chunks after it are never checked.
            return true;
        }
        // (size & 1) skips the pad byte after an odd-sized chunk.
        at += 8 + size + (size & 1);
    }
    error = "no data chunk";
    return false;
}

bool parseFnt(const std::string& text, Font& out, std::string& error) {
    std::istringstream in(text);
    std::string line;
    bool haveCommon = false;
    while (std::getline(in, line)) {
        // ok restarts as true on each line and intAfter only clears it, so a missing key on any
        // recognised line ends the parse.
        bool ok = true;
        // The prefixes include the trailing space, so the "chars count=" and "kernings count="
        // summary lines match neither char nor kerning. Those lines and any other unrecognised
        // lines are ignored.
        if (line.rfind("common ", 0) == 0) {
            out.lineHeight = intAfter(line, "lineHeight", ok);
            out.base = intAfter(line, "base", ok);
            haveCommon = ok;
        } else if (line.rfind("page ", 0) == 0) {
            // The page file is the text between the first two double quotes, so file="font.png"
            // gives font.png.
            size_t q1 = line.find('"'), q2 = line.find('"', q1 + 1);
            if (q1 == std::string::npos || q2 == std::string::npos) ok = false;
            else out.page = line.substr(q1 + 1, q2 - q1 - 1);
        } else if (line.rfind("char ", 0) == 0) {
            FontChar c{};
            unsigned id = static_cast<unsigned>(intAfter(line, "id", ok));
            c.x = intAfter(line, "x", ok);
            c.y = intAfter(line, "y", ok);
            c.width = intAfter(line, "width", ok);
            c.height = intAfter(line, "height", ok);
            c.xoffset = intAfter(line, "xoffset", ok);
            c.yoffset = intAfter(line, "yoffset", ok);
            c.xadvance = intAfter(line, "xadvance", ok);
            // A repeated id replaces the earlier character.
            out.chars[id] = c;
        } else if (line.rfind("kerning ", 0) == 0) {
            unsigned first = static_cast<unsigned>(intAfter(line, "first", ok));
            unsigned second = static_cast<unsigned>(intAfter(line, "second", ok));
            out.kernings[{first, second}] = intAfter(line, "amount", ok);
        }
        if (!ok) {
            error = "malformed line: " + line;
            return false;
        }
    }
    // Both a complete common line and a non-empty page name are required.
    if (!haveCommon || out.page.empty()) {
        error = "no common or page line";
        return false;
    }
    return true;
}

bool TilesetTile::has(const std::string& key) const {
    // For both has and value, the first matching pair wins. value gives an empty string when the
    // key is absent, so only has tells absent from empty.
    for (const auto& p : props)
        if (p.first == key) return true;
    return false;
}

std::string TilesetTile::value(const std::string& key) const {
    for (const auto& p : props)
        if (p.first == key) return p.second;
    return std::string();
}

bool parseTsx(const std::string& xml, Tileset& out, std::string& error) {
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.c_str(), xml.size()) != tinyxml2::XML_SUCCESS) {
        error = doc.ErrorStr();
        return false;
    }
    const tinyxml2::XMLElement* ts = doc.FirstChildElement("tileset");
    const tinyxml2::XMLElement* image = ts ? ts->FirstChildElement("image") : nullptr;
    // The tileset name and the image source are required; the numeric attributes are not.
    if (!ts || !image || !ts->Attribute("name") || !image->Attribute("source")) {
        error = "no tileset element with a name and an image";
        return false;
    }
    out.name = ts->Attribute("name");
    out.image = image->Attribute("source");
    // IntAttribute gives 0 for a missing or non-numeric attribute.
    out.tileWidth = ts->IntAttribute("tilewidth");
    out.tileHeight = ts->IntAttribute("tileheight");
    out.count = ts->IntAttribute("tilecount");
    out.columns = ts->IntAttribute("columns");
    out.imageWidth = image->IntAttribute("width");
    out.imageHeight = image->IntAttribute("height");
    for (const tinyxml2::XMLElement* t = ts->FirstChildElement("tile"); t; t = t->NextSiblingElement("tile")) {
        TilesetTile tile;
        const tinyxml2::XMLElement* props = t->FirstChildElement("properties");
        // A property missing its name or value is stored with an empty string in that place, and
        // properties keep their document order.
        for (const tinyxml2::XMLElement* p = props ? props->FirstChildElement("property") : nullptr; p;
             p = p->NextSiblingElement("property"))
            tile.props.emplace_back(p->Attribute("name") ? p->Attribute("name") : "",
                                    p->Attribute("value") ? p->Attribute("value") : "");
        // Each tile element is stored under its id, or -1 when the attribute is missing. A later
        // tile with the same id replaces the earlier one.
        out.tiles[t->IntAttribute("id", -1)] = tile;
    }
    return true;
}

}  // namespace content_test
