#pragma once

#include <string>

#include "engine/core/Clonable.h"
#include "engine/core/Geometry.h"
#include "engine/core/Object.h"

namespace vm {

class Texture2D;

// A named picture inside a texture: the rectangle it occupies, whether it
// is stored turned 90° clockwise, and how it was trimmed (the offset of the
// trimmed rectangle's centre from the centre of the untrimmed image, y up,
// and the untrimmed size). Sprites show frames; animations swap them.
// Retains its texture; a frame made from a file name loads the texture
// through the texture cache on first use.
//
//   SpriteFrame* frame = SpriteFrame::createWithTexture(sheet, Rect(0, 0, 16, 16));
//   sprite->setDisplayFrame(frame);
class SpriteFrame : public Object, public Clonable {
public:
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rectInPixels);
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                          const Point& offsetInPixels, const Size& untrimmedSizeInPixels);
    static SpriteFrame* createWithTextureFilename(const std::string& filename, const Rect& rectInPixels);
    static SpriteFrame* createWithTextureFilename(const std::string& filename, const Rect& rectInPixels,
                                                  bool rotated, const Point& offsetInPixels,
                                                  const Size& untrimmedSizeInPixels);

    SpriteFrame() = default;
    ~SpriteFrame() override;

    bool initWithTexture(Texture2D* texture, const Rect& rectInPixels);
    bool initWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated, const Point& offsetInPixels,
                         const Size& untrimmedSizeInPixels);
    bool initWithTextureFilename(const std::string& filename, const Rect& rectInPixels);
    bool initWithTextureFilename(const std::string& filename, const Rect& rectInPixels, bool rotated,
                                 const Point& offsetInPixels, const Size& untrimmedSizeInPixels);

    // In points (pixels divided by the content scale factor).
    const Rect& getRect() const { return rect_; }
    void setRect(const Rect& rect);
    const Rect& getRectInPixels() const { return rectInPixels_; }
    void setRectInPixels(const Rect& rect);
    bool isRotated() const { return rotated_; }
    void setRotated(bool rotated) { rotated_ = rotated; }
    const Point& getOffset() const { return offset_; }
    void setOffset(const Point& offset);
    const Point& getOffsetInPixels() const { return offsetInPixels_; }
    void setOffsetInPixels(const Point& offset);
    const Size& getOriginalSize() const { return untrimmedSize_; }
    void setOriginalSize(const Size& size);
    const Size& getOriginalSizeInPixels() const { return untrimmedSizeInPixels_; }
    void setOriginalSizeInPixels(const Size& size);
    const std::string& getTextureFilename() const { return textureFilename_; }

    // The texture if set; else the texture cache's texture for the file
    // name (loaded on first use); else null.
    Texture2D* getTexture();
    // Retains texture.
    void setTexture(Texture2D* texture);

    // A new autoreleased frame with the same values, sharing the texture.
    SpriteFrame* clone() const override;
    Object* copyObject() const override;

private:
    void setValues(const Rect& rectInPixels, bool rotated, const Point& offsetInPixels,
                   const Size& untrimmedSizeInPixels);

    Point offset_;
    Size untrimmedSize_;
    Rect rectInPixels_;
    bool rotated_ = false;
    Rect rect_;
    Point offsetInPixels_;
    Size untrimmedSizeInPixels_;
    Texture2D* texture_ = nullptr;
    std::string textureFilename_;
};

}  // namespace vm
