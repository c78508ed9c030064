/*
 * Keeps each frame's rectangle, offset and untrimmed size in both pixels and points, with the
 * content scale factor converting between them. Every setter writes the value it is given and
 * derives its twin, so the two stay matched as long as the scale does not change afterwards. Init
 * paths take pixel values, and setValues routes them through the pixel setters. A frame holds
 * either a retained texture or a texture file name that getTexture resolves through the texture
 * cache.
 */
#include "engine/render/SpriteFrame.h"

#include "engine/core/Director.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace vm {

namespace {

float contentScale() { return Director::shared()->getContentScaleFactor(); }

// Divides by the scale: at scale 2 the pixel rect (20,40,60,80) becomes (10,20,30,40) in points.
Rect toPoints(const Rect& r) {
    const float s = contentScale();
    return Rect(r.origin.x / s, r.origin.y / s, r.size.width / s, r.size.height / s);
}

Rect toPixels(const Rect& r) {
    const float s = contentScale();
    return Rect(r.origin.x * s, r.origin.y * s, r.size.width * s, r.size.height * s);
}

}  // namespace

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rectInPixels) {
    return createWith(new SpriteFrame(), [&](SpriteFrame& f) { return f.initWithTexture(texture, rectInPixels); });
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                            const Point& offsetInPixels, const Size& untrimmedSizeInPixels) {
    return createWith(new SpriteFrame(), [&](SpriteFrame& f) {
        return f.initWithTexture(texture, rectInPixels, rotated, offsetInPixels, untrimmedSizeInPixels);
    });
}

SpriteFrame* SpriteFrame::createWithTextureFilename(const std::string& filename, const Rect& rectInPixels) {
    return createWith(new SpriteFrame(),
                      [&](SpriteFrame& f) { return f.initWithTextureFilename(filename, rectInPixels); });
}

SpriteFrame* SpriteFrame::createWithTextureFilename(const std::string& filename, const Rect& rectInPixels,
                                                    bool rotated, const Point& offsetInPixels,
                                                    const Size& untrimmedSizeInPixels) {
    return createWith(new SpriteFrame(), [&](SpriteFrame& f) {
        return f.initWithTextureFilename(filename, rectInPixels, rotated, offsetInPixels, untrimmedSizeInPixels);
    });
}

SpriteFrame::~SpriteFrame() { releaseAndNull(texture_); }

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rectInPixels) {
    // Stands for an untrimmed frame: not rotated, zero offset, and an untrimmed size equal to the
    // rectangle's size.
    return initWithTexture(texture, rectInPixels, false, Point(), rectInPixels.size);
}

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                  const Point& offsetInPixels, const Size& untrimmedSizeInPixels) {
    // Leaves textureFilename_ as it was, which lets copyObject keep a file name alongside the
    // texture.
    assignRetained(texture_, texture);
    setValues(rectInPixels, rotated, offsetInPixels, untrimmedSizeInPixels);
    return true;
}

bool SpriteFrame::initWithTextureFilename(const std::string& filename, const Rect& rectInPixels) {
    return initWithTextureFilename(filename, rectInPixels, false, Point(), rectInPixels.size);
}

bool SpriteFrame::initWithTextureFilename(const std::string& filename, const Rect& rectInPixels, bool rotated,
                                          const Point& offsetInPixels, const Size& untrimmedSizeInPixels) {
    // Drops any held texture so that getTexture falls through to the file name; nothing is loaded
    // here.
    releaseAndNull(texture_);
    textureFilename_ = filename;
    setValues(rectInPixels, rotated, offsetInPixels, untrimmedSizeInPixels);
    return true;
}

void SpriteFrame::setValues(const Rect& rectInPixels, bool rotated, const Point& offsetInPixels,
                            const Size& untrimmedSizeInPixels) {
    setRectInPixels(rectInPixels);
    // Rotation has no pixel/point form, so it is stored as given.
    rotated_ = rotated;
    setOffsetInPixels(offsetInPixels);
    setOriginalSizeInPixels(untrimmedSizeInPixels);
}

void SpriteFrame::setRect(const Rect& rect) {
    rect_ = rect;
    rectInPixels_ = toPixels(rect);
}

void SpriteFrame::setRectInPixels(const Rect& rect) {
    rectInPixels_ = rect;
    rect_ = toPoints(rect);
}

void SpriteFrame::setOffset(const Point& offset) {
    offset_ = offset;
    offsetInPixels_ = offset * contentScale();
}

void SpriteFrame::setOffsetInPixels(const Point& offset) {
    offsetInPixels_ = offset;
    // Multiplies by the reciprocal of the scale, which matches the division used for rects and
    // sizes.
    offset_ = offset * (1.0f / contentScale());
}

void SpriteFrame::setOriginalSize(const Size& size) {
    untrimmedSize_ = size;
    const float s = contentScale();
    untrimmedSizeInPixels_ = Size(size.width * s, size.height * s);
}

void SpriteFrame::setOriginalSizeInPixels(const Size& size) {
    untrimmedSizeInPixels_ = size;
    const float s = contentScale();
    untrimmedSize_ = Size(size.width / s, size.height / s);
}

Texture2D* SpriteFrame::getTexture() {
    if (texture_) return texture_;
    // The cache's texture is neither stored in texture_ nor retained by the frame, so each call
    // asks the cache again.
    if (!textureFilename_.empty()) return TextureCache::shared()->addImage(textureFilename_);
    return nullptr;
}

void SpriteFrame::setTexture(Texture2D* texture) { assignRetained(texture_, texture); }

Object* SpriteFrame::copyObject() const {
    // The copy comes from new, not autoreleased; clone adds the autorelease.
    auto* copy = new SpriteFrame();
    copy->textureFilename_ = textureFilename_;
    // Point values are derived again from the pixel values at the current content scale, and the
    // texture (possibly null) is retained once more by the copy.
    copy->initWithTexture(texture_, rectInPixels_, rotated_, offsetInPixels_, untrimmedSizeInPixels_);
    return copy;
}

SpriteFrame* SpriteFrame::clone() const {
    auto* copy = static_cast<SpriteFrame*>(copyObject());
    copy->autorelease();
    return copy;
}

}  // namespace vm
