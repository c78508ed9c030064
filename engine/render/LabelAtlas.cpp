/*
 * Draws a fixed-size-glyph label as one quad per character in the node's texture atlas, taking
 * each character's cell in a grid texture from its distance to the start character. initWithString
 * has to run first, because it sizes the atlas and stores the start character. setString then
 * grows the atlas if needed, keeps the text, rewrites the quads through updateAtlasValues and sets
 * the content size to one item width per character.
 */
#include "engine/render/LabelAtlas.h"

#include "engine/render/Quad.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureAtlas.h"
#include "engine/render/TextureCache.h"

namespace vm {

LabelAtlas* LabelAtlas::create(const std::string& text, Texture2D* texture, uint32_t itemWidth, uint32_t itemHeight,
                               char startChar) {
    return createWith(new LabelAtlas, [&](LabelAtlas& label) {
        return label.initWithString(text, texture, itemWidth, itemHeight, startChar);
    });
}

LabelAtlas* LabelAtlas::create(const std::string& text, const std::string& charMapFile, uint32_t itemWidth,
                               uint32_t itemHeight, char startChar) {
    // The file form loads its texture through the shared cache, and a failed load returns null
    // before any label exists.
    Texture2D* texture = TextureCache::shared()->addImage(charMapFile);
    return texture ? create(text, texture, itemWidth, itemHeight, startChar) : nullptr;
}

bool LabelAtlas::initWithString(const std::string& text, Texture2D* texture, uint32_t itemWidth,
                                uint32_t itemHeight, char startChar) {
    // The atlas starts with room for the initial text only; setString grows it for longer text
    // later.
    if (!initWithTexture(texture, itemWidth, itemHeight, uint32_t(text.size()))) return false;
    // Kept unsigned so that the subtraction in updateAtlasValues wraps modulo 256 and never goes
    // negative.
    mapStartChar_ = static_cast<unsigned char>(startChar);
    setString(text);
    return true;
}

void LabelAtlas::setString(const std::string& text) {
    const uint32_t n = uint32_t(text.size());
    // If growing the atlas fails, the label keeps its previous text, quads and size untouched.
    if (n > textureAtlas_->getTotalQuads() && !textureAtlas_->resizeCapacity(n)) return;
    text_ = text;
    updateAtlasValues();
    setContentSize(Size(float(n) * float(itemWidth_), float(itemHeight_)));
    // Quads left over from a longer earlier text are not rewritten; this count tells the node how
    // many quads belong to the current text.
    quadsToDraw_ = n;
}

void LabelAtlas::updateAtlasValues() {
    const uint32_t n = uint32_t(text_.size());
    // Empty text writes nothing, and the capacity check keeps the quads[i] writes inside the atlas
    // buffer.
    if (n == 0 || n > textureAtlas_->getCapacity()) return;
    Texture2D* texture = textureAtlas_->getTexture();
    const float textureWide = float(texture->getPixelsWide());
    const float textureHigh = float(texture->getPixelsHigh());
    const float scale = contentScale();
    const float itemWidthPx = float(itemWidth_) * scale;
    const float itemHeightPx = float(itemHeight_) * scale;
    Color4B color{colors_.displayedColor.r, colors_.displayedColor.g, colors_.displayedColor.b,
                  colors_.displayedOpacity};
    Quad* quads = textureAtlas_->getQuads();
    for (uint32_t i = 0; i < n; ++i) {
        // With startChar '.' (46), '5' (53) gives k = 7, so with 10 items per row it is column 7,
        // row 0. A space (32) wraps around to k = 242.
        const unsigned k = static_cast<unsigned char>(static_cast<unsigned char>(text_[i]) - mapStartChar_);
        const float column = float(k % unsigned(itemsPerRow_));
        const float row = float(k / unsigned(itemsPerRow_));
        // Texture coordinates use item sizes in pixels, scaled by the content scale, while the
        // vertices below use unscaled points. For example, 12-pixel items on a 120-pixel texture
        // give column 7 the range 0.7 to 0.8.
        const float left = column * itemWidthPx / textureWide;
        const float right = left + itemWidthPx / textureWide;
        const float top = row * itemHeightPx / textureHigh;
        const float bottom = top + itemHeightPx / textureHigh;
        // Quad i spans i to i+1 item widths from the origin, with its bottom on y = 0.
        const float x1 = float(i) * float(itemWidth_), x2 = float(i + 1) * float(itemWidth_);
        const float h = float(itemHeight_);
        Quad& q = quads[i];
        q.tl = QuadVertex{x1, h, 0, color, left, top};
        q.bl = QuadVertex{x1, 0, 0, color, left, bottom};
        q.tr = QuadVertex{x2, h, 0, color, right, top};
        q.br = QuadVertex{x2, 0, 0, color, right, bottom};
    }
    textureAtlas_->setDirty(true);
    // The total only ever grows here, so a shorter text relies on quadsToDraw_.
    if (textureAtlas_->getTotalQuads() < n) textureAtlas_->increaseTotalQuadsWith(n - textureAtlas_->getTotalQuads());
}

}  // namespace vm
