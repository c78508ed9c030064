/*
 * Builds a TextureAtlas over one texture, works out how many fixed-size items fit per row and
 * column, and draws the first quadsToDraw_ quads with one colour uniform. Blend function and
 * opacityModifyRGB_ follow whether the texture has premultiplied alpha and are recomputed whenever
 * the texture changes. With opacityModifyRGB_ on, the colour given to NodeRGBA is plainColor_
 * scaled by displayed opacity. For that reason setColor, setOpacity and setOpacityModifyRGB all
 * pass through setColor to keep the two in step.
 */
#include "engine/render/AtlasNode.h"

#include <GL/glew.h>

#include "engine/core/Director.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/ShaderCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureAtlas.h"
#include "engine/render/TextureCache.h"

namespace vm {

AtlasNode* AtlasNode::create(const std::string& tileFile, uint32_t itemWidth, uint32_t itemHeight,
                             uint32_t itemsToRender) {
    return createWith(new AtlasNode, [&](AtlasNode& node) {
        return node.initWithTileFile(tileFile, itemWidth, itemHeight, itemsToRender);
    });
}

AtlasNode::~AtlasNode() { releaseAndNull(textureAtlas_); }

// Gives 1 when ignoring the factor, or when the director reports zero or a negative scale.
float AtlasNode::contentScale() const {
    if (ignoreContentScaleFactor_) return 1;
    float scale = Director::shared()->getContentScaleFactor();
    return scale > 0 ? scale : 1;
}

bool AtlasNode::initWithTileFile(const std::string& tileFile, uint32_t itemWidth, uint32_t itemHeight,
                                 uint32_t itemsToRender) {
    // The cache loads or reuses the texture; a null result fails init before the node changes.
    Texture2D* texture = TextureCache::shared()->addImage(tileFile);
    return texture && initWithTexture(texture, itemWidth, itemHeight, itemsToRender);
}

bool AtlasNode::initWithTexture(Texture2D* texture, uint32_t itemWidth, uint32_t itemHeight, uint32_t itemsToRender) {
    if (!texture || itemWidth == 0 || itemHeight == 0) return false;
    itemWidth_ = itemWidth;
    itemHeight_ = itemHeight;
    // Starts fully white and opaque with the blend for premultiplied alpha; updateBlendFunc below
    // replaces it once the atlas's texture is known.
    colors_.displayedColor = colors_.realColor = plainColor_ = Color3B{255, 255, 255};
    colors_.displayedOpacity = colors_.realOpacity = 255;
    blendFunc_ = BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};

    // The creation reference is released either way: on success textureAtlas_ holds its own
    // through assignRetained, on failure any earlier atlas stays.
    auto* atlas = new TextureAtlas;
    bool made = atlas->initWithTexture(texture, itemsToRender);
    if (made) assignRetained(textureAtlas_, atlas);
    atlas->release();
    if (!made) return false;

    // These read the texture through textureAtlas_, so they must run after the atlas is set.
    updateBlendFunc();
    updateOpacityModifyRGB();
    const Size size = texture->getContentSize();
    const float scale = contentScale();
    // Whole items that fit, truncated: a 240×64 texture with scale 2 and 12×32 items gives 10 per
    // row and 1 per column; a texture narrower or shorter than one item gives 0 and init fails.
    itemsPerRow_ = int32_t(size.width / scale / float(itemWidth_));
    itemsPerColumn_ = int32_t(size.height / scale / float(itemHeight_));
    if (itemsPerRow_ <= 0 || itemsPerColumn_ <= 0) return false;
    quadsToDraw_ = itemsToRender;

    // uniformColor_ stays -1 when the shader cache has no such program.
    GLProgram* program = ShaderCache::shared()->programForKey(ShaderCache::PositionTextureUColor);
    setShaderProgram(program);
    uniformColor_ = program ? program->getUniformLocation("u_color") : -1;
    return true;
}

void AtlasNode::setTextureAtlas(TextureAtlas* atlas) { assignRetained(textureAtlas_, atlas); }

Texture2D* AtlasNode::getTexture() const { return textureAtlas_ ? textureAtlas_->getTexture() : nullptr; }

// Without an atlas the call is ignored; otherwise blend and opacity mode are re-derived for the
// new texture.
void AtlasNode::setTexture(Texture2D* texture) {
    if (!textureAtlas_) return;
    textureAtlas_->setTexture(texture);
    updateBlendFunc();
    updateOpacityModifyRGB();
}

// Only switches to straight-alpha blending; a premultiplied texture leaves whatever blend is
// current, including one set through setBlendFunc.
void AtlasNode::updateBlendFunc() {
    Texture2D* texture = getTexture();
    if (texture && !texture->hasPremultipliedAlpha()) blendFunc_ = BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
}

void AtlasNode::updateOpacityModifyRGB() {
    Texture2D* texture = getTexture();
    opacityModifyRGB_ = texture && texture->hasPremultipliedAlpha();
}

// Example with opacityModifyRGB_ on: red 200 at opacity 128 is shown as 200*128/255 = 100, the
// integer division truncating.
void AtlasNode::setColor(const Color3B& color) {
    plainColor_ = color;
    Color3B shown = color;
    if (opacityModifyRGB_) {
        shown.r = uint8_t(color.r * colors_.displayedOpacity / 255);
        shown.g = uint8_t(color.g * colors_.displayedOpacity / 255);
        shown.b = uint8_t(color.b * colors_.displayedOpacity / 255);
    }
    NodeRGBA::setColor(shown);
}

// Answers the unscaled colour while NodeRGBA holds the scaled one.
const Color3B& AtlasNode::getColor() const { return opacityModifyRGB_ ? plainColor_ : NodeRGBA::getColor(); }

// Re-applies the stored colour so the shown colour is rescaled by the new opacity.
void AtlasNode::setOpacity(uint8_t opacity) {
    NodeRGBA::setOpacity(opacity);
    if (opacityModifyRGB_) setColor(plainColor_);
}

// Reads the colour under the old mode before switching, so the same set colour is reapplied under
// the new one.
void AtlasNode::setOpacityModifyRGB(bool value) {
    Color3B shown = getColor();
    opacityModifyRGB_ = value;
    setColor(shown);
}

// Nothing is drawn until init has set both a shader and an atlas; the displayed colour and opacity
// go in as one 0..1 RGBA uniform, and the first quadsToDraw_ quads from index 0 are drawn.
void AtlasNode::draw() {
    if (!shaderProgram_ || !textureAtlas_) return;
    shaderProgram_->use();
    shaderProgram_->setUniformsForBuiltins();
    gl::blendFunc(blendFunc_.src, blendFunc_.dst);
    const Color3B& c = colors_.displayedColor;
    const float color[4] = {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, colors_.displayedOpacity / 255.0f};
    shaderProgram_->setUniformLocationWith4fv(uniformColor_, color, 1);
    textureAtlas_->drawNumberOfQuads(quadsToDraw_, 0);
}

}  // namespace vm
