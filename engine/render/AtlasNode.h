#pragma once

#include <cstdint>
#include <string>

#include "engine/render/NodeRGBA.h"
#include "engine/render/TextureProtocol.h"

namespace vm {

class Texture2D;
class TextureAtlas;

// A node drawing a grid of equally sized items cut from one texture, as the
// quads of its own TextureAtlas tinted by one colour uniform. Subclasses
// (LabelAtlas) fill the quads in updateAtlasValues.
//
// Ownership: retains its atlas (and through it the texture).
//
//   AtlasNode* node = AtlasNode::create("digits.png", 12, 32, 10);
class AtlasNode : public NodeRGBA, public TextureProtocol {
public:
    static AtlasNode* create(const std::string& tileFile, uint32_t itemWidth, uint32_t itemHeight,
                             uint32_t itemsToRender);
    AtlasNode() = default;
    ~AtlasNode() override;

    bool initWithTileFile(const std::string& tileFile, uint32_t itemWidth, uint32_t itemHeight,
                          uint32_t itemsToRender);
    // Fails for a texture smaller than one item.
    bool initWithTexture(Texture2D* texture, uint32_t itemWidth, uint32_t itemHeight, uint32_t itemsToRender);

    virtual TextureAtlas* getTextureAtlas() const { return textureAtlas_; }
    virtual void setTextureAtlas(TextureAtlas* atlas);
    virtual uint32_t getQuadsToDraw() const { return quadsToDraw_; }
    virtual void setQuadsToDraw(uint32_t quads) { quadsToDraw_ = quads; }
    virtual void updateAtlasValues() {}

    void draw() override;

    Texture2D* getTexture() const override;
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override { blendFunc_ = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return blendFunc_; }

    // With opacityModifyRGB the colour shown is the set colour times the
    // opacity; getColor still answers the set colour.
    void setColor(const Color3B& color) override;
    const Color3B& getColor() const override;
    void setOpacity(uint8_t opacity) override;
    void setOpacityModifyRGB(bool value) override;
    bool isOpacityModifyRGB() const override { return opacityModifyRGB_; }

    // Item sizes count in texture pixels rather than points; set before init.
    void setIgnoreContentScaleFactor(bool ignore) { ignoreContentScaleFactor_ = ignore; }
    bool isIgnoreContentScaleFactor() const { return ignoreContentScaleFactor_; }
    int32_t getItemsPerRow() const { return itemsPerRow_; }
    int32_t getItemsPerColumn() const { return itemsPerColumn_; }

protected:
    void updateBlendFunc();
    void updateOpacityModifyRGB();
    float contentScale() const;

    int32_t itemsPerRow_ = 0;
    int32_t itemsPerColumn_ = 0;
    uint32_t itemWidth_ = 0;
    uint32_t itemHeight_ = 0;
    Color3B plainColor_;
    TextureAtlas* textureAtlas_ = nullptr;
    bool opacityModifyRGB_ = false;
    BlendFunc blendFunc_;
    uint32_t quadsToDraw_ = 0;
    int32_t uniformColor_ = -1;
    bool ignoreContentScaleFactor_ = false;
};

}  // namespace vm
