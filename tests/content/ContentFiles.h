#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Readers the content tests use to look at the built files independently of
// the engine's own loaders (PNG through libpng, property lists and tilesets
// through tinyxml2, WAV and BMFont text by hand).
namespace content_test {

std::string contentDir();  // MURK_CONTENT_DIR
std::string sourceDir();   // MURK_SOURCE_DIR
bool readFile(const std::string& path, std::string& out);

// One line of content/manifest.txt, split into words.
struct ManifestEntry {
    std::string kind;
    std::vector<std::string> args;
};
std::vector<ManifestEntry> loadManifest();
// "{dir}" in a name expands to the four direction names.
std::vector<std::string> expandDirections(const std::string& pattern);

struct Pixel {
    uint8_t r, g, b, a;
};
struct Picture {
    int width = 0, height = 0;
    std::vector<Pixel> pixels;  // rows top to bottom
    const Pixel& at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
bool decodePng(const std::string& path, Picture& out, std::string& error);
bool decodePngBytes(const std::vector<uint8_t>& bytes, Picture& out, std::string& error);

// A frame of a sprite-sheet property list, format 2.
struct SheetFrame {
    double x = 0, y = 0, w = 0, h = 0;  // "frame"
    double offsetX = 0, offsetY = 0;    // "offset"
    double sourceW = 0, sourceH = 0;    // "sourceSize"
    bool rotated = false;
};
struct Sheet {
    int format = -1;
    std::string textureFileName;
    std::vector<std::string> order;
    std::map<std::string, SheetFrame> frames;
};
bool parseSheet(const std::string& xml, Sheet& out, std::string& error);
// Cuts a frame back out of its texture at its untrimmed size, undoing
// rotation and trimming the way a sprite shows it.
Picture reconstructFrame(const Picture& texture, const SheetFrame& frame);

struct WavInfo {
    int channels = 0, rate = 0, bits = 0, format = 0;
    std::vector<int16_t> samples;  // first channel
    double seconds() const { return rate ? static_cast<double>(samples.size()) / rate : 0; }
};
bool parseWav(const std::string& bytes, WavInfo& out, std::string& error);

struct FontChar {
    int x, y, width, height, xoffset, yoffset, xadvance;
};
struct Font {
    int lineHeight = 0, base = 0;
    std::string page;
    std::map<unsigned, FontChar> chars;
    std::map<std::pair<unsigned, unsigned>, int> kernings;
};
bool parseFnt(const std::string& text, Font& out, std::string& error);

struct TilesetTile {
    std::vector<std::pair<std::string, std::string>> props;
    bool has(const std::string& key) const;
    std::string value(const std::string& key) const;
};
struct Tileset {
    std::string name, image;
    int tileWidth = 0, tileHeight = 0, count = 0, columns = 0, imageWidth = 0, imageHeight = 0;
    std::map<int, TilesetTile> tiles;  // by tile id; only tiles with properties
};
bool parseTsx(const std::string& xml, Tileset& out, std::string& error);

}  // namespace content_test
