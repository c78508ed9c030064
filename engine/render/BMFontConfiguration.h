#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>

#include "engine/core/Geometry.h"
#include "engine/core/Object.h"

namespace vm {

// A bitmap font parsed from a BMFont text description (".fnt"): glyph
// rectangles in the page image, advances and offsets, the line height and
// kerning pairs. Labels retain the configuration they draw with; the
// process-wide cache retains one configuration per font name until
// purgeCachedData.
//
//   BMFontConfiguration* font = BMFontConfiguration::configurationForFile("whitefont.fnt");
//   if (const BMFontConfiguration::CharDef* a = font->charDef('A')) advance = a->xAdvance;
//
// A font that cannot be read, or whose description is malformed (no line
// height, no page, a glyph without its geometry, absurd values), fails to
// load with one line on stderr naming the file and the problem.
class BMFontConfiguration : public Object {
public:
    struct CharDef {
        uint32_t id = 0;
        Rect rect;  // pixels in the page image
        int16_t xOffset = 0;
        int16_t yOffset = 0;
        int16_t xAdvance = 0;
    };
    struct Padding {
        int32_t left = 0;
        int32_t top = 0;
        int32_t right = 0;
        int32_t bottom = 0;
    };

    // Limits beyond which a description is taken as damaged.
    static constexpr uint32_t kMaxCharId = 0x10FFFF;
    static constexpr float kMaxPageSide = 16384;
    static constexpr int32_t kMaxLineHeight = 4096;

    // Reads and parses a ".fnt" file found through FileUtils. Autoreleased;
    // null on failure.
    static BMFontConfiguration* create(const std::string& fntFile);
    // Parses a description already in memory; fntPath is used for messages
    // and to find the page image beside it.
    static BMFontConfiguration* createWithText(const char* text, size_t length, const std::string& fntPath);

    bool initWithFNTfile(const std::string& fntFile);
    bool initWithText(const char* text, size_t length, const std::string& fntPath);

    // Null when the font has no glyph for id.
    const CharDef* charDef(uint32_t id) const;
    bool hasCharacter(uint32_t id) const { return characterSet_.count(id) != 0; }
    // The amount for the pair (first, second), 0 when none is stored.
    int32_t kerningAmount(uint32_t first, uint32_t second) const;
    static uint32_t kerningKey(uint32_t first, uint32_t second) { return (first << 16) | (second & 0xFFFF); }

    int32_t commonHeight() const { return commonHeight_; }
    const Padding& padding() const { return padding_; }
    // Full path of the page image.
    const std::string& atlasName() const { return atlasName_; }
    const std::unordered_map<uint32_t, CharDef>& fontDefs() const { return fontDefs_; }
    const std::unordered_map<uint32_t, int32_t>& kerning() const { return kerning_; }
    const std::set<uint32_t>& characterSet() const { return characterSet_; }

    // The cached configuration for the name exactly as given, parsed and
    // cached on first use; null (and nothing cached) when it fails to load.
    static BMFontConfiguration* configurationForFile(const std::string& fntFile);
    // Releases every cached configuration; labels keep theirs.
    static void purgeCachedData();

private:
    bool parseLine(const std::string& line, std::string& problem, std::string& pageFile);

    std::unordered_map<uint32_t, CharDef> fontDefs_;
    std::unordered_map<uint32_t, int32_t> kerning_;
    std::set<uint32_t> characterSet_;
    int32_t commonHeight_ = 0;
    Padding padding_;
    std::string atlasName_;
};

}  // namespace vm
