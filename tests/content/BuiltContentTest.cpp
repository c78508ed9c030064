// Checks the content built into MURK_CONTENT_DIR against content/manifest.txt
// and against the rules the game applies to it.
// These read the files with libpng, tinyxml2 and small parsers of their own;
// once the engine's sprite-sheet, font and TMX loaders have landed, the sheet,
// font and tileset tests should also load the files through them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>

#include "ContentFiles.h"

using namespace content_test;

namespace {

// Filters loadManifest to one kind, keeping manifest order; the manifest is loaded afresh on each
// call.
std::vector<ManifestEntry> entriesOf(const std::string& kind) {
    std::vector<ManifestEntry> out;
    for (const ManifestEntry& e : loadManifest())
        if (e.kind == kind) out.push_back(e);
    return out;
}

// Every file name, whether from the manifest, a sheet, a tileset or a font, is resolved under the
// content directory.
std::string path(const std::string& name) { return contentDir() + "/" + name; }

// Matches only the four fully opaque palette colours; any alpha below 255 fails even when the RGB
// is right.
bool isShade(const Pixel& p) {
    static const Pixel shades[4] = {{33, 32, 16, 255}, {107, 105, 49, 255}, {181, 174, 74, 255}, {255, 247, 123, 255}};
    for (const Pixel& s : shades)
        if (p.r == s.r && p.g == s.g && p.b == s.b && p.a == 255) return true;
    return false;
}

// Font pages are white, tinted by the game; everything else uses the shades.
std::set<std::string> fontPages() {
    // Fonts that fail to read or parse are skipped, so their page is absent from the set;
    // Fonts.CoverPrintableAsciiWithPagesThatExist reports such failures.
    std::set<std::string> pages;
    for (const ManifestEntry& e : entriesOf("font")) {
        std::string text, error;
        Font font;
        if (readFile(path(e.args[0]), text) && parseFnt(text, font, error)) pages.insert(font.page);
    }
    return pages;
}

}  // namespace

// The set must equal these six kinds exactly. A missing or extra kind fails, and an empty or
// unreadable manifest gives an empty set.
TEST(Manifest, ListsEveryKindOfContent) {
    std::set<std::string> kinds;
    for (const ManifestEntry& e : loadManifest()) kinds.insert(e.kind);
    EXPECT_EQ(kinds, (std::set<std::string>{"sheet", "image", "font", "tileset", "effect", "song"}))
        << "content/manifest.txt is missing or names an unknown kind";
}

TEST(BuiltContent, EveryListedFileExists) {
    for (const ManifestEntry& e : loadManifest()) {
        std::string bytes;
        // args.at(0) throws for an entry with no arguments, and a zero-byte file counts as
        // missing.
        EXPECT_TRUE(readFile(path(e.args.at(0)), bytes) && !bytes.empty()) << e.args[0] << " is missing or empty";
    }
}

// The first argument is the sheet file. Each later one names frames, expanded by expandDirections
// into one name per direction.
TEST(SpriteSheets, HoldEveryFrameTheGameLooksUp) {
    for (const ManifestEntry& e : entriesOf("sheet")) {
        std::string xml, error;
        Sheet sheet;
        ASSERT_TRUE(readFile(path(e.args[0]), xml)) << e.args[0];
        ASSERT_TRUE(parseSheet(xml, sheet, error)) << e.args[0] << ": " << error;
        // Only format 2 sheets are accepted.
        EXPECT_EQ(sheet.format, 2) << e.args[0];
        EXPECT_FALSE(sheet.textureFileName.empty()) << e.args[0];
        for (size_t i = 1; i < e.args.size(); ++i)
            for (const std::string& name : expandDirections(e.args[i]))
                EXPECT_TRUE(sheet.frames.count(name)) << e.args[0] << " lacks the frame " << name;
    }
}

TEST(SpriteSheets, FramesLieInsideTheirTextureAndUntrimmedSize) {
    for (const ManifestEntry& e : entriesOf("sheet")) {
        std::string xml, error;
        Sheet sheet;
        Picture texture;
        ASSERT_TRUE(readFile(path(e.args[0]), xml) && parseSheet(xml, sheet, error)) << e.args[0];
        ASSERT_TRUE(decodePng(path(sheet.textureFileName), texture, error)) << error;
        for (const auto& [name, f] : sheet.frames) {
            // A rotated frame is stored turned a quarter, so its area in the texture has width and
            // height swapped: a 10 by 16 frame takes 16 by 10.
            const double regionW = f.rotated ? f.h : f.w, regionH = f.rotated ? f.w : f.h;
            EXPECT_TRUE(f.x >= 0 && f.y >= 0 && f.x + regionW <= texture.width && f.y + regionH <= texture.height)
                << name << " reaches outside " << sheet.textureFileName;
            // The trimmed part, placed by its offset, stays within the frame.
            const double left = f.offsetX + (f.sourceW - f.w) / 2, bottom = f.offsetY + (f.sourceH - f.h) / 2;
            EXPECT_TRUE(left >= 0 && bottom >= 0 && left + f.w <= f.sourceW && bottom + f.h <= f.sourceH)
                << name << " has an offset that places it outside its untrimmed size";
            EXPECT_EQ(left, std::floor(left)) << name << " would land between pixels";
            EXPECT_EQ(bottom, std::floor(bottom)) << name << " would land between pixels";
        }
    }
}

TEST(SpriteSheets, CharactersAreWholeTilesAndKeepTheirBorders) {
    std::string xml, error;
    Sheet sheet;
    ASSERT_TRUE(readFile(path("chars.plist"), xml) && parseSheet(xml, sheet, error)) << error;
    Picture texture;
    ASSERT_TRUE(decodePng(path(sheet.textureFileName), texture, error)) << error;
    // Each pattern expands to one frame per direction, and every one must be untrimmed 16 by 16.
    for (const char* pattern : {"{dir}1.png", "{dir}2.png", "{dir}3.png", "enemy{dir}1.png"})
        for (const std::string& name : expandDirections(pattern)) {
            ASSERT_TRUE(sheet.frames.count(name)) << name;
            const SheetFrame& f = sheet.frames[name];
            EXPECT_EQ(f.sourceW, 16) << name;
            EXPECT_EQ(f.sourceH, 16) << name;
            // The player and monsters stand on the tile: their lowest row is inked.
            Picture full = reconstructFrame(texture, f);
            bool bottomInked = false;
            for (int x = 0; x < full.width; ++x) bottomInked |= full.at(x, full.height - 1).a != 0;
            EXPECT_TRUE(bottomInked) << name << " floats above its tile";
        }
    // The play area is 144 high and the display strip covers it all.
    ASSERT_TRUE(sheet.frames.count("hudbg.png"));
    EXPECT_EQ(sheet.frames["hudbg.png"].sourceW, 16);
    EXPECT_EQ(sheet.frames["hudbg.png"].sourceH, 144);
}

TEST(SpriteSheets, MirroredDirectionsAreMirrorImages) {
    // right* frames are drawn as mirrors of left*: after trimming, packing and
    // (for some) rotation, reading them back must still give mirror images.
    std::string xml, error;
    Sheet sheet;
    Picture texture;
    ASSERT_TRUE(readFile(path("chars.plist"), xml) && parseSheet(xml, sheet, error)) << error;
    ASSERT_TRUE(decodePng(path(sheet.textureFileName), texture, error)) << error;
    // Each right frame is read mirrored, at column width - 1 - x, and compared with the left frame
    // on all four channels.
    for (const std::string suffix : {"1.png", "2.png", "3.png", "idle1.png", "use2.png", "drag3.png"}) {
        Picture left = reconstructFrame(texture, sheet.frames["left" + suffix]);
        Picture right = reconstructFrame(texture, sheet.frames["right" + suffix]);
        // Equal widths keep the mirrored column inside the right frame.
        ASSERT_EQ(left.width, right.width);
        int mismatches = 0;
        for (int y = 0; y < left.height; ++y)
            for (int x = 0; x < left.width; ++x) {
                const Pixel& a = left.at(x, y);
                const Pixel& b = right.at(left.width - 1 - x, y);
                mismatches += a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a;
            }
        EXPECT_EQ(mismatches, 0) << "left" << suffix << " and right" << suffix;
    }
}

// Gathers every PNG the content uses: manifest files ending in .png, sheet textures, tileset
// images and font pages. The set keeps each file once.
TEST(Pictures, UseOnlyThePaletteOrFullTransparency) {
    std::set<std::string> pngs, pages = fontPages();
    for (const ManifestEntry& e : loadManifest()) {
        const std::string& file = e.args[0];
        // The size check keeps a bare ".png" out and keeps compare within the string.
        if (file.size() > 4 && file.compare(file.size() - 4, 4, ".png") == 0) pngs.insert(file);
    }
    for (const ManifestEntry& e : entriesOf("sheet")) {
        std::string xml, error;
        Sheet sheet;
        if (readFile(path(e.args[0]), xml) && parseSheet(xml, sheet, error)) pngs.insert(sheet.textureFileName);
    }
    for (const ManifestEntry& e : entriesOf("tileset")) {
        std::string xml, error;
        Tileset ts;
        if (readFile(path(e.args[0]), xml) && parseTsx(xml, ts, error)) pngs.insert(ts.image);
    }
    pngs.insert(pages.begin(), pages.end());
    // Sheets, tilesets and fonts that fail to parse add nothing, so a floor of six files catches a
    // collection that came up short.
    ASSERT_GE(pngs.size(), 6u);
    for (const std::string& file : pngs) {
        Picture pic;
        std::string error;
        ASSERT_TRUE(decodePng(path(file), pic, error)) << error;
        const bool page = pages.count(file) > 0;
        size_t bad = 0;
        for (const Pixel& p : pic.pixels) {
            const bool white = p.r == 255 && p.g == 255 && p.b == 255 && p.a == 255;
            // Fully transparent pixels pass whatever their colour. A font-page pixel must be
            // opaque white, and any other pixel must be a palette shade.
            if (p.a != 0 && !(page ? white : isShade(p))) ++bad;
        }
        EXPECT_EQ(bad, 0u) << file << " has pixels that are neither " << (page ? "white" : "a palette shade")
                           << " nor fully transparent";
    }
}

TEST(Pictures, OpaqueImagesHaveTheirSizeAndNoHoles) {
    for (const ManifestEntry& e : entriesOf("image")) {
        Picture pic;
        std::string error;
        ASSERT_TRUE(decodePng(path(e.args[0]), pic, error)) << error;
        // For images, args[1] and args[2] are the width and height, and std::stoi throws if they
        // are not numbers.
        EXPECT_EQ(pic.width, std::stoi(e.args[1])) << e.args[0];
        EXPECT_EQ(pic.height, std::stoi(e.args[2])) << e.args[0];
        EXPECT_TRUE(std::all_of(pic.pixels.begin(), pic.pixels.end(), [](const Pixel& p) { return p.a == 255; }))
            << e.args[0] << " is not fully opaque";
    }
}

TEST(Fonts, CoverPrintableAsciiWithPagesThatExist) {
    for (const ManifestEntry& e : entriesOf("font")) {
        std::string text, error;
        Font font;
        ASSERT_TRUE(readFile(path(e.args[0]), text)) << e.args[0];
        ASSERT_TRUE(parseFnt(text, font, error)) << e.args[0] << ": " << error;
        // args[1] and args[2] bound the line height, with both ends included.
        EXPECT_GE(font.lineHeight, std::stoi(e.args[1])) << e.args[0];
        EXPECT_LE(font.lineHeight, std::stoi(e.args[2])) << e.args[0];
        Picture page;
        ASSERT_TRUE(decodePng(path(font.page), page, error)) << e.args[0] << ": " << error;
        // Codes 32 to 126 run from space to tilde. Each must have a glyph with a positive advance
        // that fits on its page.
        for (unsigned c = 32; c <= 126; ++c) {
            auto it = font.chars.find(c);
            ASSERT_NE(it, font.chars.end()) << e.args[0] << " lacks '" << static_cast<char>(c) << "'";
            const FontChar& g = it->second;
            EXPECT_GT(g.xadvance, 0) << e.args[0] << " '" << static_cast<char>(c) << "'";
            EXPECT_TRUE(g.x >= 0 && g.y >= 0 && g.x + g.width <= page.width && g.y + g.height <= page.height)
                << e.args[0] << " '" << static_cast<char>(c) << "' reaches outside its page";
            // The glyph's bottom, yoffset + height, may not reach below the line.
            EXPECT_LE(g.yoffset + g.height, font.lineHeight) << e.args[0] << " '" << static_cast<char>(c) << "'";
            // Only the space may have an empty box.
            if (c != ' ') {
                EXPECT_GT(g.width * g.height, 0) << e.args[0] << " '" << static_cast<char>(c) << "' is blank";
            }
            // A glyph wider than its advance would run into the next one.
            EXPECT_LE(g.xoffset + g.width, g.xadvance) << e.args[0] << " '" << static_cast<char>(c) << "'";
        }
        // Every kerning pair must name glyphs the font has.
        for (const auto& [pair, amount] : font.kernings) {
            EXPECT_TRUE(font.chars.count(pair.first) && font.chars.count(pair.second)) << e.args[0];
            EXPECT_LT(amount, 0) << e.args[0] << ": kerning should only tighten";
        }
        // Every font must kern these two pairs.
        EXPECT_TRUE(font.kernings.count({'T', 'o'}) && font.kernings.count({'A', 'V'})) << e.args[0];
    }
}

TEST(Sounds, AreShortPcmEffectsOfTheExpectedLength) {
    // Effects and songs share the format rules, and args[1] and args[2] bound the length in
    // seconds.
    for (const std::string kind : {"effect", "song"})
        for (const ManifestEntry& e : entriesOf(kind)) {
            std::string bytes, error;
            WavInfo wav;
            ASSERT_TRUE(readFile(path(e.args[0]), bytes)) << e.args[0];
            ASSERT_TRUE(parseWav(bytes, wav, error)) << e.args[0] << ": " << error;
            EXPECT_EQ(wav.format, 1) << e.args[0] << " is not PCM";
            EXPECT_EQ(wav.bits, 16) << e.args[0];
            EXPECT_TRUE(wav.channels == 1 || wav.channels == 2) << e.args[0];
            EXPECT_TRUE(wav.rate == 22050 || wav.rate == 44100) << e.args[0];
            EXPECT_GE(wav.seconds(), std::stod(e.args[1])) << e.args[0];
            EXPECT_LE(wav.seconds(), std::stod(e.args[2])) << e.args[0];
            // Finds the largest sample by magnitude; int16_t widens to int before std::abs, so
            // -32768 gives 32768.
            const int16_t peak = *std::max_element(wav.samples.begin(), wav.samples.end(),
                                                   [](int16_t a, int16_t b) { return std::abs(a) < std::abs(b); });
            EXPECT_GT(std::abs(peak), 2000) << e.args[0] << " is nearly silent";
            // A magnitude of 32767 or more means the sound reached full scale.
            EXPECT_LT(std::abs(peak), 32767) << e.args[0] << " clips";
        }
}

TEST(Sounds, LoopingSongsJoinTheirEndToTheirStart) {
    for (const ManifestEntry& e : entriesOf("song")) {
        // Only songs whose fourth argument is "loop" are checked, and args.at(3) throws if a song
        // lacks it.
        if (e.args.at(3) != "loop") continue;
        std::string bytes, error;
        WavInfo wav;
        ASSERT_TRUE(readFile(path(e.args[0]), bytes) && parseWav(bytes, wav, error)) << e.args[0] << error;
        // More than two samples leaves at least two steps to rank.
        ASSERT_GT(wav.samples.size(), 2u);
        std::vector<int> steps;
        for (size_t i = 1; i < wav.samples.size(); ++i) steps.push_back(std::abs(wav.samples[i] - wav.samples[i - 1]));
        std::sort(steps.begin(), steps.end());
        // Takes the 99th-percentile step: with 10001 samples there are 10000 steps and index 9900
        // is used, so a few spikes do not set the bar.
        const int usual = steps[steps.size() * 99 / 100];
        // The jump from the last sample back to the first, as the loop replays.
        const int join = std::abs(wav.samples.front() - wav.samples.back());
        EXPECT_LE(join, usual) << e.args[0] << ": the loop jumps by " << join << ", a usual step is at most " << usual;
    }
}

TEST(Sounds, OneShotSoundsEndInSilence) {
    for (const std::string kind : {"effect", "song"})
        for (const ManifestEntry& e : entriesOf(kind)) {
            // Looping songs are left to the join test. Effects never reach args.at(3), because the
            // kind check comes first.
            if (kind == "song" && e.args.at(3) == "loop") continue;
            std::string bytes, error;
            WavInfo wav;
            ASSERT_TRUE(readFile(path(e.args[0]), bytes) && parseWav(bytes, wav, error)) << e.args[0];
            // The last sample must be under 64 in magnitude, close to silence.
            EXPECT_LT(std::abs(wav.samples.back()), 64) << e.args[0] << " ends with a click";
        }
}
