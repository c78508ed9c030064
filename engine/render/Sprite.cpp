/*
 * Builds and draws a sprite's quad from a texture rectangle, a trimmed offset, flip flags and a
 * displayed colour. Initialisation runs through initWithTexture, which resets state and then calls
 * setTexture, setTextureRect and setBatchNode(nullptr) in that order. A sprite drawn alone keeps
 * its corners in its own space and draws them in draw(). A batched sprite leaves draw() to its
 * batch: transform setters only mark it dirty, and updateTransform later writes batch-space
 * corners into the atlas at atlasIndex_. Child add, remove and reorder calls mirror each change
 * into the batch's atlas and order flags.
 */
#include "engine/render/Sprite.h"

#include <GL/glew.h>

#include <utility>

#include "engine/core/Director.h"
#include "engine/data/Array.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/ShaderCache.h"
#include "engine/render/SpriteBatchNode.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureAtlas.h"
#include "engine/render/TextureCache.h"

namespace vm {

namespace {

// Sprites are also made where there is no GL context (frame animation and
// tile bookkeeping run without a window); they get their program when they
// first draw instead.
GLProgram* programFor(bool textured) {
    // With GLEW, glCreateProgram is a function pointer that stays null until GLEW has loaded the
    // entry points, which needs a context; the sprite is then left without a program until draw()
    // asks again.
    if (!glCreateProgram) return nullptr;
    // The colour-only program matches draw()'s untextured branch, which enables only the position
    // and colour attributes.
    return ShaderCache::shared()->programForKey(textured ? ShaderCache::PositionTextureColor
                                                         : ShaderCache::PositionColor);
}

// Null maps to GL name 0, so two sprites without a texture compare as showing the same texture.
uint32_t nameOf(Texture2D* texture) { return texture ? texture->getName() : 0; }

// The points-to-pixels factor used for texture coordinates and by displayFrame.
float contentScale() { return Director::shared()->getContentScaleFactor(); }

// Writes the position only; the vertex's texture coordinates and colour are left as they were.
void setVertexPosition(QuadVertex& v, Point p, float z) {
    v.x = p.x;
    v.y = p.y;
    v.z = z;
}

void setTexCoords(QuadVertex& v, float u, float t) {
    v.u = u;
    v.v = t;
}

}  // namespace

Sprite* Sprite::create() {
    return createWith(new Sprite(), [](Sprite& s) { return s.init(); });
}

Sprite* Sprite::create(const std::string& fileName) {
    return createWith(new Sprite(), [&](Sprite& s) { return s.initWithFile(fileName); });
}

Sprite* Sprite::create(const std::string& fileName, const Rect& rect) {
    return createWith(new Sprite(), [&](Sprite& s) { return s.initWithFile(fileName, rect); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return createWith(new Sprite(), [&](Sprite& s) { return s.initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect) {
    return createWith(new Sprite(), [&](Sprite& s) { return s.initWithTexture(texture, rect); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return createWith(new Sprite(), [&](Sprite& s) { return s.initWithSpriteFrame(frame); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    return createWith(new Sprite(), [&](Sprite& s) { return s.initWithSpriteFrameName(name); });
}

// texture_ is retained through assignRetained in setTexture; that reference is dropped here.
Sprite::~Sprite() { releaseAndNull(texture_); }

// An untextured, empty sprite: programFor(false) selects the colour-only program.
bool Sprite::init() { return initWithTexture(nullptr, Rect()); }

// batchNode_ is cleared before setTexture because setTexture ignores textures while batched.
// setTexture runs before setTextureRect because setTextureCoords needs the texture's pixel size.
// Without a texture, texture coordinates are not written.
bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!NodeRGBA::init()) return false;
    colors_ = ColorCascade();
    batchNode_ = nullptr;
    recursiveDirty_ = dirty_ = false;
    opacityModifyRGB_ = true;
    blendFunc_ = BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    flipX_ = flipY_ = false;
    // markBatchTransformDirty returns at once here because batchNode_ was just cleared.
    setAnchorPoint(Point(0.5f, 0.5f));
    offsetPosition_ = Point();
    hasChildren_ = false;
    quad_ = Quad();
    setTexture(texture);
    // Without a frame, the visible rectangle is also the untrimmed size, so the offset computed
    // from it is zero.
    setTextureRect(rect, rotated, rect.size);
    setBatchNode(nullptr);
    return true;
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) { return initWithTexture(texture, rect, false); }

// A null texture gives a zero-size rectangle at the origin.
bool Sprite::initWithTexture(Texture2D* texture) {
    Rect rect;
    if (texture) rect.size = texture->getContentSize();
    return initWithTexture(texture, rect);
}

// The sprite is first built unrotated from the frame's rect. setDisplayFrame then applies the
// frame's offset, rotation and original size. A null frame fails before any node state is touched.
bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return false;
    if (!initWithTexture(frame->getTexture(), frame->getRect())) return false;
    setDisplayFrame(frame);
    return true;
}

// An unknown name returns null from the cache, and initWithSpriteFrame rejects null.
bool Sprite::initWithSpriteFrameName(const std::string& name) {
    return initWithSpriteFrame(SpriteFrameCache::shared()->spriteFrameByName(name));
}

bool Sprite::initWithFile(const std::string& fileName, const Rect& rect) {
    Texture2D* texture = TextureCache::shared()->addImage(fileName);
    return texture && initWithTexture(texture, rect);
}

bool Sprite::initWithFile(const std::string& fileName) {
    Texture2D* texture = TextureCache::shared()->addImage(fileName);
    return texture && initWithTexture(texture, Rect(Point(), texture->getContentSize()));
}

// On joining, the batch-space transform starts at identity and the atlas is taken from the batch.
// On leaving, the index and dirty flags are reset and the local corners are rebuilt, because the
// quad may still hold batch-space positions.
void Sprite::setBatchNode(SpriteBatchNode* batch) {
    batchNode_ = batch;
    if (batch) {
        transformToBatch_ = AffineTransform::identity();
        textureAtlas_ = batch->getTextureAtlas();
    } else {
        atlasIndex_ = -1;
        textureAtlas_ = nullptr;
        recursiveDirty_ = dirty_ = false;
        setLocalQuadPositions();
    }
}

// Example: offset (2,3) and a rect of 10x20 give bl (2,3), br (12,3), tl (2,23) and tr (12,23),
// all at z 0.
void Sprite::setLocalQuadPositions() {
    const float x1 = offsetPosition_.x, y1 = offsetPosition_.y;
    const float x2 = x1 + rect_.size.width, y2 = y1 + rect_.size.height;
    setVertexPosition(quad_.bl, Point(x1, y1), 0);
    setVertexPosition(quad_.br, Point(x2, y1), 0);
    setVertexPosition(quad_.tl, Point(x1, y2), 0);
    setVertexPosition(quad_.tr, Point(x2, y2), 0);
}

void Sprite::setTexture(Texture2D* texture) {
    // The shader is chosen before the batch check, so a batched sprite still switches between the
    // textured and colour-only program.
    setShaderProgram(programFor(texture != nullptr));
    // A batched sprite draws from the batch's texture whatever it holds.
    if (batchNode_ || texture == texture_) return;
    assignRetained(texture_, texture);
    updateBlendFunc();
}

// With premultiplied alpha the source factor is one, and updateColor must scale RGB by opacity
// itself. Otherwise GL multiplies by source alpha, and RGB stays unscaled.
void Sprite::updateBlendFunc() {
    if (texture_ && texture_->hasPremultipliedAlpha()) {
        blendFunc_ = BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
        setOpacityModifyRGB(true);
    } else {
        blendFunc_ = BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
        setOpacityModifyRGB(false);
    }
}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

// The order of steps matters. rectRotated_ is read by setTextureCoords. The content size and rect_
// set by the first two calls are read by the offset computation below.
void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    rectRotated_ = rotated;
    setContentSize(untrimmedSize);
    setVertexRect(rect);
    setTextureCoords(rect);

    // The frame's offset is measured from the centre and mirrored by flips. Example: content
    // 100x80, rect 60x40 and offset (5,-2) give offsetPosition_ (25,18); with flipX the result is
    // (15,18).
    Point relative = unflippedOffsetPositionFromCenter_;
    if (flipX_) relative.x = -relative.x;
    if (flipY_) relative.y = -relative.y;
    offsetPosition_ = Point(relative.x + (contentSize_.width - rect_.size.width) / 2,
                            relative.y + (contentSize_.height - rect_.size.height) / 2);

    // A batched sprite gets its batch-space corners at the next updateTransform; a lone sprite
    // gets local corners now.
    if (batchNode_)
        setDirty(true);
    else
        setLocalQuadPositions();
}

// Example: scale 2 turns rect (10,20,30,40) in points into (20,40,60,80) in pixels. On a 256x128
// texture that gives left 0.078, right 0.3125, top 0.3125 and bottom 0.9375. Top is the smaller v,
// so the bottom corners take bottom.
void Sprite::setTextureCoords(const Rect& rectInPoints) {
    const float s = contentScale();
    const Rect rect(rectInPoints.origin.x * s, rectInPoints.origin.y * s, rectInPoints.size.width * s,
                    rectInPoints.size.height * s);
    // A batched sprite reads the atlas texture, a lone sprite its own. Without a texture, or with
    // zero pixel width or height, the existing coordinates are left unchanged and no division by
    // zero happens.
    Texture2D* texture = batchNode_ ? (textureAtlas_ ? textureAtlas_->getTexture() : nullptr) : texture_;
    if (!texture) return;
    const float w = static_cast<float>(texture->getPixelsWide());
    const float h = static_cast<float>(texture->getPixelsHigh());
    if (w == 0 || h == 0) return;

    // The rect's width spans texture rows here, so flipX swaps top and bottom and flipY swaps left
    // and right, the opposite pairing from the unrotated branch.
    if (rectRotated_) {
        // Stored turned clockwise: the image's width runs down the texture.
        float left = rect.origin.x / w, right = (rect.origin.x + rect.size.height) / w;
        float top = rect.origin.y / h, bottom = (rect.origin.y + rect.size.width) / h;
        if (flipX_) std::swap(top, bottom);
        if (flipY_) std::swap(left, right);
        setTexCoords(quad_.bl, left, top);
        setTexCoords(quad_.br, left, bottom);
        setTexCoords(quad_.tl, right, top);
        setTexCoords(quad_.tr, right, bottom);
    } else {
        float left = rect.origin.x / w, right = (rect.origin.x + rect.size.width) / w;
        float top = rect.origin.y / h, bottom = (rect.origin.y + rect.size.height) / h;
        if (flipX_) std::swap(left, right);
        if (flipY_) std::swap(top, bottom);
        setTexCoords(quad_.bl, left, bottom);
        setTexCoords(quad_.br, right, bottom);
        setTexCoords(quad_.tl, left, top);
        setTexCoords(quad_.tr, right, top);
    }
}

// The offset is stored first because setTextureRect reads it. The texture is set only when it
// differs from the current one.
void Sprite::setDisplayFrame(SpriteFrame* frame) {
    if (!frame) return;
    unflippedOffsetPositionFromCenter_ = frame->getOffset();
    Texture2D* texture = frame->getTexture();
    if (texture != texture_) setTexture(texture);
    rectRotated_ = frame->isRotated();
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
}

// Rotation and original size are not part of the comparison.
bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    return frame && frame->getRect() == rect_ && nameOf(frame->getTexture()) == nameOf(texture_) &&
           frame->getOffset() == unflippedOffsetPositionFromCenter_;
}

// Rect, offset and content size are all multiplied by the content scale. Example: at scale 2, a
// 10x20 rect becomes 20x40.
SpriteFrame* Sprite::displayFrame() {
    const float s = contentScale();
    return SpriteFrame::createWithTexture(
        texture_, Rect(rect_.origin * s, Size(rect_.size.width * s, rect_.size.height * s)), rectRotated_,
        unflippedOffsetPositionFromCenter_ * s, Size(contentSize_.width * s, contentSize_.height * s));
}

// Re-running setTextureRect with the current rect and size rebuilds both the texture coordinates
// and the mirrored offset.
void Sprite::setFlipX(bool flip) {
    if (flip == flipX_) return;
    flipX_ = flip;
    setTextureRect(rect_, rectRotated_, contentSize_);
}

void Sprite::setFlipY(bool flip) {
    if (flip == flipY_) return;
    flipY_ = flip;
    setTextureRect(rect_, rectRotated_, contentSize_);
}

// With opacityModifyRGB_ set, colour (200,100,50) at opacity 128 becomes (100,50,25) after
// truncation; alpha stays 128.
void Sprite::updateColor() {
    Color4B color{colors_.displayedColor.r, colors_.displayedColor.g, colors_.displayedColor.b,
                  colors_.displayedOpacity};
    if (opacityModifyRGB_) {
        const float k = colors_.displayedOpacity / 255.0f;
        color.r = static_cast<uint8_t>(color.r * k);
        color.g = static_cast<uint8_t>(color.g * k);
        color.b = static_cast<uint8_t>(color.b * k);
    }
    quad_.bl.color = quad_.br.color = quad_.tl.color = quad_.tr.color = color;
    // A batched sprite with an atlas slot has its quad written straight into the atlas. Without a
    // slot it is marked dirty, so updateTransform writes the quad later.
    if (batchNode_) {
        if (atlasIndex_ != -1 && textureAtlas_)
            textureAtlas_->updateQuad(quad_, static_cast<uint32_t>(atlasIndex_));
        else
            setDirty(true);
    }
}

// This and the other colour setters let NodeRGBA compute the displayed colour first, then copy it
// into the four vertices.
void Sprite::setColor(const Color3B& color) {
    NodeRGBA::setColor(color);
    updateColor();
}

void Sprite::setOpacity(uint8_t opacity) {
    NodeRGBA::setOpacity(opacity);
    updateColor();
}

void Sprite::setOpacityModifyRGB(bool value) {
    if (value == opacityModifyRGB_) return;
    opacityModifyRGB_ = value;
    updateColor();
}

void Sprite::updateDisplayedColor(const Color3B& parentColor) {
    NodeRGBA::updateDisplayedColor(parentColor);
    updateColor();
}

void Sprite::updateDisplayedOpacity(uint8_t parentOpacity) {
    NodeRGBA::updateDisplayedOpacity(parentOpacity);
    updateColor();
}

// recursiveDirty_ stops repeated marking until updateTransform clears it. Children are marked too,
// because their batch transform includes this sprite's.
void Sprite::markBatchTransformDirty() {
    if (!batchNode_ || recursiveDirty_) return;
    recursiveDirty_ = true;
    setDirty(true);
    if (hasChildren_) setDirtyRecursively(true);
}

// Only Sprite children are walked, and they are always marked dirty.
void Sprite::setDirtyRecursively(bool dirty) {
    recursiveDirty_ = dirty;
    setDirty(dirty);
    if (!hasChildren_) return;
    for (uint32_t i = 0; i < getChildrenCount(); ++i)
        if (auto* child = dynamic_cast<Sprite*>(childAt(i))) child->setDirtyRecursively(true);
}

// This and each transform setter below store through Node first, then mark a batched sprite for a
// quad rebuild.
void Sprite::setPosition(float x, float y) {
    Node::setPosition(x, y);
    markBatchTransformDirty();
}

void Sprite::setRotation(float degrees) {
    Node::setRotation(degrees);
    markBatchTransformDirty();
}

void Sprite::setRotationX(float degrees) {
    Node::setRotationX(degrees);
    markBatchTransformDirty();
}

void Sprite::setRotationY(float degrees) {
    Node::setRotationY(degrees);
    markBatchTransformDirty();
}

void Sprite::setScaleX(float s) {
    Node::setScaleX(s);
    markBatchTransformDirty();
}

void Sprite::setScaleY(float s) {
    Node::setScaleY(s);
    markBatchTransformDirty();
}

void Sprite::setScale(float s) {
    Node::setScale(s);
    markBatchTransformDirty();
}

void Sprite::setSkewX(float degrees) {
    Node::setSkewX(degrees);
    markBatchTransformDirty();
}

void Sprite::setSkewY(float degrees) {
    Node::setSkewY(degrees);
    markBatchTransformDirty();
}

void Sprite::setVertexZ(float z) {
    Node::setVertexZ(z);
    markBatchTransformDirty();
}

void Sprite::setAnchorPoint(const Point& p) {
    Node::setAnchorPoint(p);
    markBatchTransformDirty();
}

void Sprite::setPositionIgnoresAnchor(bool v) {
    Node::setPositionIgnoresAnchor(v);
    markBatchTransformDirty();
}

// Marking dirty lets updateTransform collapse the quad to the origin, or restore it.
void Sprite::setVisible(bool v) {
    Node::setVisible(v);
    markBatchTransformDirty();
}

// The parent is told before the new z is stored: a parent that skips a
// re-order to the z a child already has must still see the old one.
void Sprite::setZOrder(int32_t z) {
    // With a parent, the new z reaches the node only through reorderChild; without one it is
    // stored directly.
    if (parent_)
        parent_->reorderChild(this, z);
    else
        storeZOrder(z);
}

// Null children, children that already have a parent, and the sprite itself are ignored without a
// trace. In a batch, a non-sprite or an unappendable subtree is likewise refused.
void Sprite::addChild(Node* child, int32_t z, int32_t tag) {
    if (!child || child->getParent() || child == this) return;
    if (batchNode_) {
        // Inside a batch only sprites of the batch's texture can be drawn.
        auto* sprite = dynamic_cast<Sprite*>(child);
        if (!sprite || !batchNode_->canAppend(sprite)) return;
        batchNode_->appendChild(sprite);
        // Marks this sprite and its sprite ancestors up to the batch as needing a re-sort; this
        // happens once until the order is sorted again.
        if (!childrenOrderDirty_) setReorderChildDirtyRecursively();
    }
    Node::addChild(child, z, tag);
    hasChildren_ = true;
}

// The child's quads, including those of its sprite subtree, are taken out of the atlas before Node
// detaches it. hasChildren_ is left as it is.
void Sprite::removeChild(Node* child, bool cleanup) {
    if (!child || child->getParent() != this) return;
    if (batchNode_)
        if (auto* sprite = dynamic_cast<Sprite*>(child)) batchNode_->removeSpriteFromAtlas(sprite);
    Node::removeChild(child, cleanup);
}

// Only direct children are visited here; removeSpriteFromAtlas descends into each one's subtree.
void Sprite::removeAllChildren(bool cleanup) {
    if (batchNode_) {
        for (uint32_t i = 0; i < getChildrenCount(); ++i)
            if (auto* sprite = dynamic_cast<Sprite*>(childAt(i))) batchNode_->removeSpriteFromAtlas(sprite);
    }
    Node::removeAllChildren(cleanup);
    hasChildren_ = false;
}

// An unchanged z does nothing. A batched sprite flags the order and the batch only while the order
// is not already dirty.
void Sprite::reorderChild(Node* child, int32_t z) {
    if (!child || z == child->getZOrder()) return;
    if (batchNode_ && !childrenOrderDirty_) {
        setReorderChildDirtyRecursively();
        batchNode_->reorderBatch(true);
    }
    Node::reorderChild(child, z);
}

void Sprite::setReorderChildDirtyRecursively() {
    if (childrenOrderDirty_) return;
    // Example: for batch > A > B > this, both A and B get childrenOrderDirty_, so the batch's
    // recursive sort reaches this sprite.
    childrenOrderDirty_ = true;
    // Every sprite between here and the batch has to re-sort, or the walk
    // from the batch would not reach this one.
    for (Node* node = parent_; node && node != batchNode_; node = node->getParent())
        if (auto* sprite = dynamic_cast<Sprite*>(node)) sprite->childrenOrderDirty_ = true;
}

void Sprite::sortChildren() {
    // Batched sprites also sort each child, so the whole subtree is in z order before the batch
    // renumbers the atlas.
    if (!childrenOrderDirty_) return;
    Node::sortChildren();
    if (batchNode_)
        for (uint32_t i = 0; i < getChildrenCount(); ++i) childAt(i)->sortChildren();
}

void Sprite::updateTransform() {
    if (dirty_) {
        // A sprite directly under the batch uses only its local transform, because visit applies
        // the batch's own transform as a matrix.
        Sprite* parentSprite =
            (parent_ && parent_ != batchNode_) ? dynamic_cast<Sprite*>(parent_) : nullptr;
        // A hidden parent hides every descendant: their quads collapse to the origin and draw as
        // nothing.
        if (!visible_ || (parentSprite && parentSprite->shouldBeHidden_)) {
            quad_.bl.x = quad_.bl.y = quad_.bl.z = 0;
            quad_.br.x = quad_.br.y = quad_.br.z = 0;
            quad_.tl.x = quad_.tl.y = quad_.tl.z = 0;
            quad_.tr.x = quad_.tr.y = quad_.tr.z = 0;
            shouldBeHidden_ = true;
        } else {
            shouldBeHidden_ = false;
            // Parents are computed before children (Node::updateTransform runs last), so the
            // parent's transformToBatch_ is already current.
            transformToBatch_ =
                parentSprite ? localTransform().concat(parentSprite->transformToBatch_) : localTransform();
            const AffineTransform& t = transformToBatch_;
            const float x1 = offsetPosition_.x, y1 = offsetPosition_.y;
            const float x2 = x1 + rect_.size.width, y2 = y1 + rect_.size.height;
            setVertexPosition(quad_.bl, t.apply(Point(x1, y1)), vertexZ_);
            setVertexPosition(quad_.br, t.apply(Point(x2, y1)), vertexZ_);
            setVertexPosition(quad_.tr, t.apply(Point(x2, y2)), vertexZ_);
            setVertexPosition(quad_.tl, t.apply(Point(x1, y2)), vertexZ_);
        }
        // A sprite without an atlas slot keeps its quad locally only.
        if (textureAtlas_ && atlasIndex_ >= 0) textureAtlas_->updateQuad(quad_, static_cast<uint32_t>(atlasIndex_));
        recursiveDirty_ = false;
        setDirty(false);
    }
    Node::updateTransform();
}

// The program is fetched lazily for sprites created before a GL context existed; without one,
// nothing is drawn.
void Sprite::draw() {
    // A batched sprite's quad is drawn by its batch.
    if (batchNode_) return;
    if (!shaderProgram_) setShaderProgram(programFor(texture_ != nullptr));
    if (!shaderProgram_) return;
    shaderProgram_->use();
    shaderProgram_->setUniformsForBuiltins();
    gl::blendFunc(blendFunc_.src, blendFunc_.dst);
    // The quad is read from client memory: no buffer object may be bound.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Attribute pointers are offsets into quad_ with a stride of sizeof(QuadVertex). The four
    // corners are read as one triangle strip in the order Quad stores them.
    const auto* base = reinterpret_cast<const char*>(&quad_);
    if (texture_) {
        gl::bindTexture2D(texture_->getName());
        gl::enableVertexAttribs(gl::AttribFlagPosColorTex);
        glVertexAttribPointer(gl::AttribTexCoords, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                              base + offsetof(QuadVertex, u));
    } else {
        gl::bindTexture2D(0);
        gl::enableVertexAttribs(gl::AttribFlagPosition | gl::AttribFlagColor);
    }
    glVertexAttribPointer(gl::AttribPosition, 3, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), base);
    glVertexAttribPointer(gl::AttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(QuadVertex),
                          base + offsetof(QuadVertex, color));
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    gl::incrementDrawCalls();
}

}  // namespace vm
