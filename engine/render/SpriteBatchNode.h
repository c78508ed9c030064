#pragma once

#include <cstdint>
#include <string>

#include "engine/render/Node.h"
#include "engine/render/TextureProtocol.h"

namespace vm {

class Array;
class Sprite;
class Texture2D;
class TextureAtlas;

// A node whose sprite descendants all keep their quads in one TextureAtlas,
// so that the whole subtree draws with one draw call. The quads stay in
// drawing order (a depth-first walk of the sprite tree, children sorted by
// z, then by arrival); re-ordering is lazy and happens at the next visit.
// Every sprite in the subtree must draw from the batch's texture.
//
// Ownership: retains its atlas and, through its children and its
// descendants list, every sprite of the subtree. The sprites point back at
// it without retaining it; it cuts them loose before it goes.
//
//   SpriteBatchNode* batch = SpriteBatchNode::create("chars.png");
//   batch->addChild(Sprite::createWithSpriteFrameName("hero_down_0.png"));
//   layer->addChild(batch);
//
// Subclasses that manage quads themselves (tile layers) use
// insertQuadFromSprite, addSpriteWithoutQuad, removeSpriteFromAtlas,
// reorderBatch and the atlas directly.
class SpriteBatchNode : public Node, public TextureProtocol {
public:
    static constexpr uint32_t DefaultCapacity = 29;

    // Null when the image does not load.
    static SpriteBatchNode* create(const std::string& imageFile, uint32_t capacity = DefaultCapacity);
    static SpriteBatchNode* createWithTexture(Texture2D* texture, uint32_t capacity = DefaultCapacity);

    SpriteBatchNode() = default;
    ~SpriteBatchNode() override;

    // An empty texture and the default capacity.
    bool init() override;
    // capacity 0 means the default.
    virtual bool initWithTexture(Texture2D* texture, uint32_t capacity);
    virtual bool initWithFile(const std::string& imageFile, uint32_t capacity);

    TextureAtlas* getTextureAtlas() const { return textureAtlas_; }
    void setTextureAtlas(TextureAtlas* atlas);
    // Every sprite of the subtree in atlas order: descendants[i] has quad i.
    Array* getDescendants() const { return descendants_; }

    void setBlendFunc(const BlendFunc& blendFunc) override { blendFunc_ = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return blendFunc_; }
    Texture2D* getTexture() const override;
    void setTexture(Texture2D* texture) override;
    void updateBlendFunc();

    // Children must be sprites of the batch's texture; others are refused.
    using Node::addChild;
    void addChild(Node* child, int32_t z, int32_t tag) override;
    using Node::removeChild;
    void removeChild(Node* child, bool cleanup) override;
    using Node::removeAllChildren;
    void removeAllChildren(bool cleanup) override;
    void reorderChild(Node* child, int32_t z) override;
    void sortChildren() override;
    void visit() override;
    void draw() override;

    // Marks (or clears) the need to re-sort at the next visit.
    void reorderBatch(bool reorder) { childrenOrderDirty_ = reorder; }

    // Whether sprite and its subtree can join: sprites only, drawing from
    // this batch's texture (or from none), within the atlas's limit.
    bool canAppend(Sprite* sprite) const;
    // Puts sprite and its sprite children at the end of the atlas.
    void appendChild(Sprite* sprite);
    // Writes sprite's quad into the atlas at index, moving later quads up;
    // neither descendants nor children change.
    void insertQuadFromSprite(Sprite* sprite, uint32_t index);
    // Adds sprite as a child that uses the quad already at index z.
    void addSpriteWithoutQuad(Sprite* sprite, uint32_t z, int32_t tag);
    // Takes sprite's quad (and those of its children) out of the atlas.
    void removeSpriteFromAtlas(Sprite* sprite);

private:
    bool increaseAtlasCapacity();
    void updateAtlasIndex(Sprite* sprite, uint32_t& index);
    void placeInAtlas(Sprite* sprite, uint32_t& index);
    void swap(uint32_t oldIndex, uint32_t newIndex);

    TextureAtlas* textureAtlas_ = nullptr;
    BlendFunc blendFunc_;
    Array* descendants_ = nullptr;
};

}  // namespace vm
