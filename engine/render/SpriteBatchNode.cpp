/*
 * Draws many sprites that share one texture with a single call, keeping their quads in one texture
 * atlas. descendants_ lists every batched sprite of the subtree and is kept in atlas-index order.
 * appendChild binds a subtree and pushes its quads at the end. removeSpriteFromAtlas removes quads
 * and shifts the indices after them. sortChildren re-sorts the tree and walks it in draw order,
 * swapping quads into place. visit applies the batch's transform; draw lets dirty sprites rewrite
 * their quads and then issues one drawQuads.
 */
#include "engine/render/SpriteBatchNode.h"

#include <GL/glew.h>

#include <utility>

#include "engine/data/Array.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/Mat4.h"
#include "engine/render/MatrixStack.h"
#include "engine/render/ShaderCache.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureAtlas.h"
#include "engine/render/TextureCache.h"

namespace vm {

namespace {

// A null texture maps to GL name 0.
uint32_t nameOf(const Texture2D* texture) { return texture ? texture->getName() : 0; }

// Counts the sprites a subtree puts into a batch; false when one of them
// draws from another texture.
bool countBatchable(Sprite* sprite, uint32_t textureName, uint32_t& count) {
    if (sprite->getTexture() && sprite->getTexture()->getName() != textureName) return false;
    ++count;
    for (uint32_t i = 0; i < sprite->getChildrenCount(); ++i)
        if (auto* child = dynamic_cast<Sprite*>(sprite->childAt(i)))
            if (!countBatchable(child, textureName, count)) return false;
    return true;
}

}  // namespace

SpriteBatchNode* SpriteBatchNode::create(const std::string& imageFile, uint32_t capacity) {
    return createWith(new SpriteBatchNode(),
                      [&](SpriteBatchNode& b) { return b.initWithFile(imageFile, capacity); });
}

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, uint32_t capacity) {
    return createWith(new SpriteBatchNode(),
                      [&](SpriteBatchNode& b) { return b.initWithTexture(texture, capacity); });
}

// setBatchNode(nullptr) also rebuilds each sprite's local corners and clears its atlas index.
SpriteBatchNode::~SpriteBatchNode() {
    // Sprites that outlive the batch must not point at it any more.
    if (descendants_) {
        for (Object* o : *descendants_) static_cast<Sprite*>(o)->setBatchNode(nullptr);
        releaseAndNull(descendants_);
    }
    releaseAndNull(textureAtlas_);
}

// The batch starts on an empty texture; this function's own reference is released once the atlas
// has been built with it.
bool SpriteBatchNode::init() {
    auto* empty = new Texture2D();
    bool ok = initWithTexture(empty, 0);
    empty->release();
    return ok;
}

bool SpriteBatchNode::initWithFile(const std::string& imageFile, uint32_t capacity) {
    Texture2D* texture = TextureCache::shared()->addImage(imageFile);
    return texture && initWithTexture(texture, capacity);
}

// A failed atlas init leaves any existing atlas in place. The arrays are created only when
// missing, so re-initialising keeps the children.
bool SpriteBatchNode::initWithTexture(Texture2D* texture, uint32_t capacity) {
    if (!texture) return false;
    blendFunc_ = BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    // Capacity 0 selects DefaultCapacity.
    if (capacity == 0) capacity = DefaultCapacity;
    auto* atlas = new TextureAtlas();
    if (!atlas->initWithTexture(texture, capacity)) {
        atlas->release();
        return false;
    }
    releaseAndNull(textureAtlas_);
    textureAtlas_ = atlas;
    updateBlendFunc();
    if (!children_) children_ = new Array(capacity);
    if (!descendants_) descendants_ = new Array(capacity);
    setShaderProgram(ShaderCache::shared()->programForKey(ShaderCache::PositionTextureColor));
    return true;
}

void SpriteBatchNode::setTextureAtlas(TextureAtlas* atlas) { assignRetained(textureAtlas_, atlas); }

Texture2D* SpriteBatchNode::getTexture() const { return textureAtlas_ ? textureAtlas_->getTexture() : nullptr; }

void SpriteBatchNode::setTexture(Texture2D* texture) {
    if (!textureAtlas_) return;
    textureAtlas_->setTexture(texture);
    updateBlendFunc();
}

// Only the non-premultiplied or missing-texture case changes blendFunc_; a premultiplied texture
// keeps whatever is already set.
void SpriteBatchNode::updateBlendFunc() {
    Texture2D* texture = getTexture();
    if (!texture || !texture->hasPremultipliedAlpha()) blendFunc_ = BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
}

// Example: with 9990 quads in use and a subtree of 12, the append is refused when the sum exceeds
// MaxCapacity.
bool SpriteBatchNode::canAppend(Sprite* sprite) const {
    if (!sprite || !textureAtlas_) return false;
    uint32_t count = 0;
    if (!countBatchable(sprite, nameOf(getTexture()), count)) return false;
    return textureAtlas_->getTotalQuads() + count <= TextureAtlas::MaxCapacity;
}

// The child joins the node tree before its quads are appended, the reverse of Sprite::addChild.
void SpriteBatchNode::addChild(Node* child, int32_t z, int32_t tag) {
    if (!child || child->getParent() || child == this) return;
    auto* sprite = dynamic_cast<Sprite*>(child);
    if (!sprite || !canAppend(sprite)) return;
    Node::addChild(child, z, tag);
    appendChild(sprite);
}

// Growth is by a third, capped at MaxCapacity. Examples: 29 becomes 40, and 0 becomes 1. At the
// cap, grown equals capacity and false is returned.
bool SpriteBatchNode::increaseAtlasCapacity() {
    const uint32_t capacity = textureAtlas_->getCapacity();
    uint32_t grown = (capacity + 1) * 4 / 3;
    if (grown > TextureAtlas::MaxCapacity) grown = TextureAtlas::MaxCapacity;
    return grown > capacity && textureAtlas_->resizeCapacity(grown);
}

void SpriteBatchNode::appendChild(Sprite* sprite) {
    childrenOrderDirty_ = true;
    sprite->setBatchNode(this);
    sprite->setDirty(true);
    // The atlas grows only when full; if it cannot grow, nothing is appended for this sprite or
    // its children.
    if (textureAtlas_->getTotalQuads() == textureAtlas_->getCapacity() && !increaseAtlasCapacity()) return;

    descendants_->append(sprite);
    // Appending at the end keeps descendants_ in the same order as the atlas; the parent gets its
    // slot before its children.
    const uint32_t index = descendants_->count() - 1;
    sprite->setAtlasIndex(static_cast<int32_t>(index));
    textureAtlas_->insertQuad(sprite->getQuad(), index);

    for (uint32_t i = 0; i < sprite->getChildrenCount(); ++i)
        if (auto* child = dynamic_cast<Sprite*>(sprite->childAt(i))) appendChild(child);
}

void SpriteBatchNode::removeChild(Node* child, bool cleanup) {
    if (!child || child->getParent() != this) return;
    if (auto* sprite = dynamic_cast<Sprite*>(child)) removeSpriteFromAtlas(sprite);
    Node::removeChild(child, cleanup);
}

// Example: with indices 0 to 4, removing 2 moves the later entries to 2 and 3, matching the quads
// the atlas has shifted down.
void SpriteBatchNode::removeSpriteFromAtlas(Sprite* sprite) {
    if (!sprite) return;
    const int32_t atlasIndex = sprite->getAtlasIndex();
    if (atlasIndex >= 0) textureAtlas_->removeQuadAtIndex(static_cast<uint32_t>(atlasIndex));
    sprite->setBatchNode(nullptr);

    // Normally the sprite sits at its own atlas index; sprites added without
    // a quad (tile layers) may not.
    uint32_t position = Array::npos;
    if (atlasIndex >= 0 && uint32_t(atlasIndex) < descendants_->count() &&
        descendants_->at(uint32_t(atlasIndex)) == sprite)
        position = uint32_t(atlasIndex);
    else
        position = descendants_->indexOf(sprite);
    // Only entries after the removed one change index, which holds because descendants_ is in
    // atlas order.
    if (position != Array::npos) {
        for (uint32_t i = position + 1; i < descendants_->count(); ++i) {
            auto* later = static_cast<Sprite*>(descendants_->at(i));
            later->setAtlasIndex(later->getAtlasIndex() - 1);
        }
        // The sprite's parent still holds it, so this is not the last release.
        descendants_->eraseAt(position);
    }

    for (uint32_t i = 0; i < sprite->getChildrenCount(); ++i)
        if (auto* child = dynamic_cast<Sprite*>(sprite->childAt(i))) removeSpriteFromAtlas(child);
}

// Every sprite is unbound before Node detaches the children, so none keeps a pointer to the batch
// or atlas.
void SpriteBatchNode::removeAllChildren(bool cleanup) {
    for (Object* o : *descendants_) static_cast<Sprite*>(o)->setBatchNode(nullptr);
    Node::removeAllChildren(cleanup);
    descendants_->clear();
    textureAtlas_->removeAllQuads();
}

void SpriteBatchNode::reorderChild(Node* child, int32_t z) {
    if (!child || z == child->getZOrder()) return;
    Node::reorderChild(child, z);
}

// The tree is sorted first and the children's subtrees next, so the walk below sees the final z
// order when it assigns indices.
void SpriteBatchNode::sortChildren() {
    if (!childrenOrderDirty_) return;
    Node::sortChildren();
    if (getChildrenCount() > 0) {
        for (Object* child : *children_) static_cast<Node*>(child)->sortChildren();
        uint32_t index = 0;
        for (Object* child : *children_)
            if (auto* sprite = dynamic_cast<Sprite*>(child)) updateAtlasIndex(sprite, index);
    }
    childrenOrderDirty_ = false;
}

// A sprite's quad goes after those of its negative-z children and before
// the rest.
void SpriteBatchNode::updateAtlasIndex(Sprite* sprite, uint32_t& index) {
    bool placed = false;
    for (uint32_t i = 0; i < sprite->getChildrenCount(); ++i) {
        auto* child = dynamic_cast<Sprite*>(sprite->childAt(i));
        if (!child) continue;
        if (!placed && child->getZOrder() >= 0) {
            placeInAtlas(sprite, index);
            placed = true;
        }
        updateAtlasIndex(child, index);
    }
    if (!placed) placeInAtlas(sprite, index);
}

// When a quad is already elsewhere, swapping it into slot index moves the displaced sprite into
// the old slot.
void SpriteBatchNode::placeInAtlas(Sprite* sprite, uint32_t& index) {
    const int32_t old = sprite->getAtlasIndex();
    sprite->setAtlasIndex(static_cast<int32_t>(index));
    sprite->setArrivalOrder(0);
    if (old >= 0 && uint32_t(old) != index) swap(uint32_t(old), index);
    ++index;
}

// Out-of-range indices do nothing. The sprite moved into oldIndex is renumbered here; the caller
// has already set newIndex's sprite.
void SpriteBatchNode::swap(uint32_t oldIndex, uint32_t newIndex) {
    if (oldIndex >= descendants_->count() || newIndex >= descendants_->count()) return;
    Quad* quads = textureAtlas_->getQuads();
    std::swap(quads[oldIndex], quads[newIndex]);
    Object** items = descendants_->begin();
    std::swap(items[oldIndex], items[newIndex]);
    static_cast<Sprite*>(items[oldIndex])->setAtlasIndex(static_cast<int32_t>(oldIndex));
}

// The loop grows the atlas until index fits and a free slot exists; if growth fails, the sprite is
// left unbound. updateTransform writes the real quad at once.
void SpriteBatchNode::insertQuadFromSprite(Sprite* sprite, uint32_t index) {
    if (!sprite) return;
    while (index >= textureAtlas_->getCapacity() || textureAtlas_->getCapacity() == textureAtlas_->getTotalQuads())
        if (!increaseAtlasCapacity()) return;
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(static_cast<int32_t>(index));
    textureAtlas_->insertQuad(sprite->getQuad(), index);
    sprite->setDirty(true);
    sprite->updateTransform();
}

void SpriteBatchNode::addSpriteWithoutQuad(Sprite* sprite, uint32_t z, int32_t tag) {
    if (!sprite || sprite->getParent()) return;
    // z is used as the sprite's atlas index. Example: with existing indices 0, 1 and 5, z 3 is
    // inserted at position 2.
    sprite->setAtlasIndex(static_cast<int32_t>(z));
    // descendants stay in ascending quad order, so that removing one shifts
    // exactly the sprites whose quads come after it.
    uint32_t position = 0;
    for (Object* o : *descendants_)
        if (static_cast<Sprite*>(o)->getAtlasIndex() < static_cast<int32_t>(z)) ++position;
    descendants_->insertAt(sprite, position);
    Node::addChild(sprite, static_cast<int32_t>(z), tag);
    reorderBatch(false);
}

// Children are not visited one by one: draw() updates and draws them all under the batch's matrix,
// with vertexZ_ written into the matrix first.
void SpriteBatchNode::visit() {
    if (!visible_) return;
    gl::pushMatrix();
    sortChildren();
    Mat4 m = Mat4::fromAffine(localTransform());
    m.m[14] = vertexZ_;
    gl::multMatrix(m);
    draw();
    gl::popMatrix();
    arrivalOrder_ = 0;
}

// Each direct child updates its own subtree through Node::updateTransform, and only dirty sprites
// rewrite their quads before the single drawQuads.
void SpriteBatchNode::draw() {
    if (!textureAtlas_ || textureAtlas_->getTotalQuads() == 0 || !shaderProgram_) return;
    shaderProgram_->use();
    shaderProgram_->setUniformsForBuiltins();
    if (children_)
        for (Object* child : *children_) static_cast<Node*>(child)->updateTransform();
    gl::blendFunc(blendFunc_.src, blendFunc_.dst);
    textureAtlas_->drawQuads();
}

}  // namespace vm
