#pragma once

#include <cstdint>
#include <string>

#include "engine/render/NodeRGBA.h"
#include "engine/render/Quad.h"
#include "engine/render/TextureProtocol.h"

namespace vm {

class SpriteBatchNode;
class SpriteFrame;
class Texture2D;
class TextureAtlas;

// A node that draws one textured rectangle: a sub-rectangle of a texture,
// possibly stored turned in the texture, possibly trimmed and placed back
// at its offset inside its untrimmed size (the content size). It can be
// flipped, tinted and faded. On its own it draws itself with one draw call;
// inside a SpriteBatchNode it keeps its quad in the batch's atlas, which is
// recomputed only when something changed, and the batch draws them all at
// once.
//
// Ownership: retains its texture while not batched. A batched sprite keeps
// plain pointers to its batch and the batch's atlas; the batch retains the
// sprite and clears those pointers before it goes.
//
//   SpriteFrameCache::shared()->addSpriteFramesWithFile("chars.plist");
//   Sprite* hero = Sprite::createWithSpriteFrameName("hero_down_0.png");
//   hero->setPosition(72, 72);
//   hero->setFlipX(true);
//   batch->addChild(hero);
class Sprite : public NodeRGBA, public TextureProtocol {
public:
    static Sprite* create();
    // The whole image of a file (through the texture cache); null when it
    // does not load.
    static Sprite* create(const std::string& fileName);
    static Sprite* create(const std::string& fileName, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // The frame of that name (or alias) in the sprite-frame cache; null when
    // there is none.
    static Sprite* createWithSpriteFrameName(const std::string& name);

    Sprite() = default;
    ~Sprite() override;

    bool init() override;
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);
    virtual bool initWithSpriteFrameName(const std::string& name);
    virtual bool initWithFile(const std::string& fileName, const Rect& rect);
    virtual bool initWithFile(const std::string& fileName);

    virtual SpriteBatchNode* getBatchNode() const { return batchNode_; }
    // Called by the batch when the sprite joins (batch) or leaves (null) it.
    virtual void setBatchNode(SpriteBatchNode* batch);

    // rect is the visible part of the texture in points; untrimmedSize
    // becomes the content size.
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    virtual void setTextureRect(const Rect& rect);
    virtual void setVertexRect(const Rect& rect) { rect_ = rect; }
    virtual void setDisplayFrame(SpriteFrame* frame);
    virtual bool isFrameDisplayed(SpriteFrame* frame) const;
    // A new autoreleased frame of what the sprite shows now.
    virtual SpriteFrame* displayFrame();
    // Showing a frame of a named animation is setDisplayFrameWithAnimationName
    // (engine/actions/AnimationCache.h): sprites know nothing of animations.

    virtual bool isDirty() const { return dirty_; }
    virtual void setDirty(bool dirty) { dirty_ = dirty; }
    virtual void setTextureCoords(const Rect& rect);
    virtual void updateBlendFunc();
    virtual void setReorderChildDirtyRecursively();
    virtual void setDirtyRecursively(bool dirty);

    void setBlendFunc(const BlendFunc& blendFunc) override { blendFunc_ = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return blendFunc_; }
    Texture2D* getTexture() const override { return texture_; }
    void setTexture(Texture2D* texture) override;

    void setColor(const Color3B& color) override;
    void setOpacity(uint8_t opacity) override;
    void setOpacityModifyRGB(bool value) override;
    bool isOpacityModifyRGB() const override { return opacityModifyRGB_; }
    void updateDisplayedColor(const Color3B& parentColor) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;

    void setFlipX(bool flip);
    bool isFlipX() const { return flipX_; }
    void setFlipY(bool flip);
    bool isFlipY() const { return flipY_; }

    // Transform setters mark a batched sprite (and its children) dirty.
    using Node::setPosition;
    void setPosition(float x, float y) override;
    void setRotation(float degrees) override;
    void setRotationX(float degrees) override;
    void setRotationY(float degrees) override;
    void setScaleX(float s) override;
    void setScaleY(float s) override;
    void setScale(float s) override;
    void setSkewX(float degrees) override;
    void setSkewY(float degrees) override;
    void setVertexZ(float z) override;
    void setAnchorPoint(const Point& p) override;
    void setPositionIgnoresAnchor(bool v) override;
    void setVisible(bool v) override;
    void setZOrder(int32_t z) override;

    using Node::addChild;
    void addChild(Node* child, int32_t z, int32_t tag) override;
    using Node::removeChild;
    void removeChild(Node* child, bool cleanup) override;
    using Node::removeAllChildren;
    void removeAllChildren(bool cleanup) override;
    void reorderChild(Node* child, int32_t z) override;
    void sortChildren() override;
    void draw() override;
    // Recomputes the quad in batch space if dirty, then does the children.
    void updateTransform() override;

    const Rect& getTextureRect() const { return rect_; }
    bool isTextureRectRotated() const { return rectRotated_; }
    const Point& getOffsetPosition() const { return offsetPosition_; }
    const Quad& getQuad() const { return quad_; }
    TextureAtlas* getTextureAtlas() const { return textureAtlas_; }
    void setTextureAtlas(TextureAtlas* atlas) { textureAtlas_ = atlas; }
    // The sprite's quad index in its batch's atlas; -1 when it has none.
    int32_t getAtlasIndex() const { return atlasIndex_; }
    void setAtlasIndex(int32_t index) { atlasIndex_ = index; }
    const AffineTransform& getTransformToBatch() const { return transformToBatch_; }
    bool isShouldBeHidden() const { return shouldBeHidden_; }

protected:
    void updateColor();
    // The quad's corners in the sprite's own space, for drawing alone.
    void setLocalQuadPositions();
    void markBatchTransformDirty();

    TextureAtlas* textureAtlas_ = nullptr;
    int32_t atlasIndex_ = -1;
    SpriteBatchNode* batchNode_ = nullptr;
    bool dirty_ = false;
    bool recursiveDirty_ = false;
    bool hasChildren_ = false;
    bool shouldBeHidden_ = false;
    AffineTransform transformToBatch_;
    BlendFunc blendFunc_;
    Texture2D* texture_ = nullptr;
    Rect rect_;
    bool rectRotated_ = false;
    Point offsetPosition_;
    Point unflippedOffsetPositionFromCenter_;
    Quad quad_;
    bool opacityModifyRGB_ = true;
    bool flipX_ = false;
    bool flipY_ = false;
};

}  // namespace vm
