#pragma once

#include "engine/render/BlendProtocol.h"
#include "engine/render/LayerRGBA.h"

namespace vm {

// A solid, possibly translucent rectangle of the layer's content size,
// drawn with the built-in position-colour program. Colours are not
// premultiplied: it blends with (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA).
// Creating one needs a current GL context (for its shader program).
//
//   LayerColor* shade = LayerColor::create(Color4B{33, 32, 16, 128}, 144, 144);
//   scene->addChild(shade, 10);
class LayerColor : public LayerRGBA, public BlendProtocol {
public:
    static LayerColor* create();
    // Window-sized.
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);

    LayerColor();

    // Transparent black, window-sized.
    bool init() override;
    virtual bool initWithColor(const Color4B& color);
    virtual bool initWithColor(const Color4B& color, float width, float height);
    // Recomputes the corner colours from the displayed colour and opacity.
    virtual void updateColor();

    void setContentSize(const Size& size) override;
    void draw() override;

    void setColor(const Color3B& color) override;
    void setOpacity(uint8_t opacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;

    void setBlendFunc(const BlendFunc& blendFunc) override { blendFunc_ = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return blendFunc_; }

    // Corners in triangle-strip order: bottom-left, bottom-right, top-left,
    // top-right.
    const Point* cornerPositions() const { return corners_; }
    const Color4F* cornerColors() const { return cornerColors_; }

protected:
    Point corners_[4];
    Color4F cornerColors_[4];
    BlendFunc blendFunc_;
};

}  // namespace vm
