#pragma once

#include <cstdint>
#include <string>

#include "engine/render/AtlasNode.h"
#include "engine/render/LabelProtocol.h"

namespace vm {

class Texture2D;

// A label of fixed-size glyphs laid out in a grid texture in character-code
// order, starting with startChar: the frame-statistics display's digits.
// Characters wrap around modulo 256 from startChar.
//
//   LabelAtlas* fps = LabelAtlas::create("00.0", digitsTexture, 12, 32, '.');
//   fps->setString("59.9");
class LabelAtlas : public AtlasNode, public LabelProtocol {
public:
    static LabelAtlas* create(const std::string& text, Texture2D* texture, uint32_t itemWidth, uint32_t itemHeight,
                              char startChar);
    static LabelAtlas* create(const std::string& text, const std::string& charMapFile, uint32_t itemWidth,
                              uint32_t itemHeight, char startChar);
    LabelAtlas() = default;

    bool initWithString(const std::string& text, Texture2D* texture, uint32_t itemWidth, uint32_t itemHeight,
                        char startChar);

    void setString(const std::string& text) override;
    const std::string& getString() const override { return text_; }
    void updateAtlasValues() override;

private:
    std::string text_;
    unsigned char mapStartChar_ = 0;
};

}  // namespace vm
