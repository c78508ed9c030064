// Reading a level-sized TMX map and laying out a wrapped label, each next to
// a reference in the same run: the bare tinyxml2 parse of the same document
// (what any XML-based map reader pays) and the same text without wrapping.
#include <benchmark/benchmark.h>
#include <tinyxml2.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "engine/core/AutoreleasePool.h"
#include "engine/data/TMXMapInfo.h"
#include "engine/render/BMFontConfiguration.h"
#include "engine/render/LabelLayout.h"

using namespace vm;

namespace {

// Standard base64 with '=' padding. Each full 3-byte group becomes 4 characters; a leftover single
// byte becomes 2 characters plus "==", and two leftover bytes become 3 characters plus "=". For
// example, 4 bytes encode to 8 characters.
std::string base64(const std::string& bytes) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 | uint8_t(bytes[i + 2]);
        for (int shift = 18; shift >= 0; shift -= 6) out += alphabet[(v >> shift) & 63];
    }
    size_t rest = bytes.size() - i;
    if (rest > 0) {
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | (rest > 1 ? uint32_t(uint8_t(bytes[i + 1])) << 8 : 0);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += rest > 1 ? alphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// A level as the game has them: rooms of 9 x 9 tiles, 4 x 4 rooms, four
// zlib-compressed layers, tile properties and an object group.
std::string levelMap() {
    // 36 = 4 rooms × 9 tiles, matching the width and height written into the XML.
    const int side = 36;
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.10\" tiledversion=\"1.10.2\" "
        "orientation=\"orthogonal\" renderorder=\"right-down\" width=\"36\" height=\"36\" tilewidth=\"16\" "
        "tileheight=\"16\" infinite=\"0\" nextlayerid=\"6\" nextobjectid=\"40\">\n"
        " <tileset firstgid=\"1\" name=\"cave\" tilewidth=\"16\" tileheight=\"16\" tilecount=\"64\" columns=\"8\">\n"
        "  <image source=\"cave.png\" width=\"128\" height=\"128\"/>\n";
    // Even ids 0, 2, …, 62 give 32 tiles with a Collidable property.
    for (int id = 0; id < 64; id += 2) {
        xml += "  <tile id=\"" + std::to_string(id) + "\">\n   <properties>\n    <property name=\"Collidable\" "
               "value=\"True\"/>\n   </properties>\n  </tile>\n";
    }
    xml += " </tileset>\n";
    const char* names[] = {"Floor", "LowerObjects", "Objects", "Meta"};
    for (int l = 0; l < 4; ++l) {
        std::string raw;
        for (int i = 0; i < side * side; ++i) {
            // Layer 0 is filled everywhere. Layer l > 0 has a tile only in every (l+2)th cell:
            // every 3rd, 4th and 5th cell for layers 1 to 3. GIDs stay in 1..64, inside the
            // tileset's 64 tiles.
            uint32_t gid = (l == 0 || i % (l + 2) == 0) ? uint32_t(1 + (i * 7 + l) % 64) : 0;
            // Each GID is written as four bytes, lowest byte first, giving 36·36·4 = 5184 raw
            // bytes per layer.
            for (int shift = 0; shift < 32; shift += 8) raw += char((gid >> shift) & 0xFF);
        }
        // compressBound gives room for the worst case; the resize then trims to the length
        // compress2 actually wrote.
        uLongf length = compressBound(uLong(raw.size()));
        std::string packed(length, '\0');
        compress2(reinterpret_cast<Bytef*>(&packed[0]), &length, reinterpret_cast<const Bytef*>(raw.data()),
                  uLong(raw.size()), 9);
        packed.resize(length);
        xml += " <layer id=\"" + std::to_string(l + 1) + "\" name=\"" + names[l] +
               "\" width=\"36\" height=\"36\">\n  <data encoding=\"base64\" compression=\"zlib\">\n   " +
               base64(packed) + "\n  </data>\n </layer>\n";
    }
    xml += " <objectgroup id=\"5\" name=\"Abstract\">\n";
    // Objects sit on a grid of 144-pixel rooms (9 tiles × 16 px): column i % 4 and row i / 4.
    for (int i = 0; i < 32; ++i) {
        xml += "  <object id=\"" + std::to_string(i + 1) + "\" name=\"Room" + std::to_string(i) + "\" x=\"" +
               std::to_string(i % 4 * 144) + "\" y=\"" + std::to_string(i / 4 * 144) +
               "\" width=\"144\" height=\"144\">\n   <properties>\n    <property name=\"Walk\" value=\"left\"/>\n"
               "   </properties>\n  </object>\n";
    }
    return xml + " </objectgroup>\n</map>\n";
}

// Each iteration parses the whole map and drains the autorelease pool, so freeing what the parse
// autoreleased is timed as well. Throughput is counted in XML bytes.
void ReadLevelMap(benchmark::State& state) {
    std::string xml = levelMap();
    for (auto _ : state) {
        TMXMapInfo* info = TMXMapInfo::makeFromXML(xml.data(), xml.size(), "bench/1.tmx");
        benchmark::DoNotOptimize(info);
        AutoreleasePoolStack::shared().popPool();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(xml.size()));
}
BENCHMARK(ReadLevelMap);

void ReferenceBareXmlParse(benchmark::State& state) {
    std::string xml = levelMap();
    for (auto _ : state) {
        // The arguments keep entity processing on and whitespace preserved, so the bare tinyxml2
        // parse does only the XML work with no map building.
        tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
        document.Parse(xml.data(), xml.size());
        benchmark::DoNotOptimize(document.RootElement());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(xml.size()));
}
BENCHMARK(ReferenceBareXmlParse);

BMFontConfiguration* benchFont() {
    // Built once, on the first call, from BMFont text: line height 10, one page, and characters 32
    // to 126, each 5×8 with an advance of 6. The retain keeps it alive past pool drains for the
    // rest of the process.
    static BMFontConfiguration* font = [] {
        std::string text = "common lineHeight=10\npage id=0 file=\"f.png\"\n";
        for (int c = 32; c < 127; ++c) {
            // Atlas cells are 8 wide and 10 tall: 'A' (65) sits at x = 8, y = 40.
            text += "char id=" + std::to_string(c) + " x=" + std::to_string(c % 16 * 8) + " y=" +
                    std::to_string(c / 16 * 10) + " width=5 height=8 xoffset=0 yoffset=1 xadvance=6\n";
        }
        BMFontConfiguration* f = BMFontConfiguration::createWithText(text.data(), text.size(), "f.fnt");
        f->retain();
        return f;
    }();
    return font;
}

// Converted once at static initialisation and shared by both label benchmarks, so neither one
// times the UTF-8 conversion.
const std::u16string kStoryPage = labellayout::utf8ToCodeUnits(
    "Deep under the hollow the lamps went out one by one, and the caves began to move: blocks slid on their "
    "own, doors shut behind us and the water rose. Find the keys, throw the levers and walk out alive.");

// Places the glyphs unwrapped, builds one box per code unit from them, wraps, then places the
// wrapped text. Its cost is therefore two placements plus the wrap, against the single placement
// in the reference.
void LayOutWrappedLabel(benchmark::State& state) {
    for (auto _ : state) {
        labellayout::GlyphRun run = labellayout::placeGlyphs(*benchFont(), kStoryPage, Point());
        // Code units with no glyph keep default-constructed boxes.
        std::vector<labellayout::GlyphBox> boxes(kStoryPage.size());
        for (const labellayout::Glyph& g : run.glyphs) {
            // Each glyph's tag is used as the index of its code unit's box, and its x position and
            // width are taken from the unwrapped placement.
            boxes[size_t(g.tag)] = {true, g.position.x, g.rect.size.width, 0.5f};
        }
        std::u16string lines = labellayout::wrap(kStoryPage, boxes, 1, 150, false);
        labellayout::GlyphRun wrapped = labellayout::placeGlyphs(*benchFont(), lines, Point());
        benchmark::DoNotOptimize(wrapped.contentSize);
    }
}
BENCHMARK(LayOutWrappedLabel);

void ReferenceUnwrappedLabel(benchmark::State& state) {
    for (auto _ : state) {
        // A single placement of the same text with no wrapping: the baseline for
        // LayOutWrappedLabel.
        labellayout::GlyphRun run = labellayout::placeGlyphs(*benchFont(), kStoryPage, Point());
        benchmark::DoNotOptimize(run.contentSize);
    }
}
BENCHMARK(ReferenceUnwrappedLabel);

}  // namespace

BENCHMARK_MAIN();
