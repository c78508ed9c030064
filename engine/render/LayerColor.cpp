/*
 * Builds and draws a solid-colour rectangle layer. Each create overload runs one initWithColor
 * variant, and the window-sized ones read the director's window size. The colour lives in the
 * inherited cascade: every setter and cascade override stores the new value through LayerRGBA and
 * then calls updateColor, which writes one normalised RGBA value into all four corner colours.
 * setContentSize moves the corner positions. draw feeds both corner arrays to the position-colour
 * program as a four-vertex triangle strip.
 */
#include "engine/render/LayerColor.h"

#include <GL/glew.h>

#include "engine/core/Director.h"

#include "engine/render/GLProgram.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/ShaderCache.h"

namespace vm {

LayerColor* LayerColor::create() {
    return createWith(new LayerColor(), [](LayerColor& l) { return l.init(); });
}

LayerColor* LayerColor::create(const Color4B& color) {
    return createWith(new LayerColor(), [&](LayerColor& l) { return l.initWithColor(color); });
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    return createWith(new LayerColor(), [&](LayerColor& l) { return l.initWithColor(color, width, height); });
}

// initWithColor replaces this pair with (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA).
LayerColor::LayerColor() { blendFunc_ = BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}; }

bool LayerColor::init() { return initWithColor(Color4B{0, 0, 0, 0}); }

bool LayerColor::initWithColor(const Color4B& color) {
    const Size window = Director::shared()->getWindowSize();
    return initWithColor(color, window.width, window.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    if (!Layer::init()) return false;
    blendFunc_ = BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    // Real and displayed values start equal; a later cascade from a parent changes only the
    // displayed ones.
    colors_.realColor = colors_.displayedColor = Color3B{color.r, color.g, color.b};
    colors_.realOpacity = colors_.displayedOpacity = color.a;
    // setContentSize writes only the size-dependent coordinates, so corner 0, the y of corner 1
    // and the x of corner 2 keep the zeros set here.
    for (Point& p : corners_) p = Point(0, 0);
    updateColor();
    setContentSize(Size(width, height));
    setShaderProgram(ShaderCache::shared()->programForKey(ShaderCache::PositionColor));
    return true;
}

void LayerColor::updateColor() {
    // The bytes become 0–1 floats, e.g. displayed (255, 128, 0) with opacity 128 gives (1.0, about
    // 0.502, 0.0, about 0.502) on every corner.
    const Color4F c{colors_.displayedColor.r / 255.0f, colors_.displayedColor.g / 255.0f,
                    colors_.displayedColor.b / 255.0f, colors_.displayedOpacity / 255.0f};
    for (Color4F& corner : cornerColors_) corner = c;
}

void LayerColor::setContentSize(const Size& size) {
    // For 144 × 144 the strip becomes (0,0), (144,0), (0,144), (144,144). The corners are updated
    // before the base call, so they follow the new size even when Node's equal-size early return
    // skips the rest.
    corners_[1].x = size.width;
    corners_[2].y = size.height;
    corners_[3].x = size.width;
    corners_[3].y = size.height;
    Layer::setContentSize(size);
}

void LayerColor::setColor(const Color3B& color) {
    // Without updateColor the corner arrays that draw reads would keep the old colour.
    LayerRGBA::setColor(color);
    updateColor();
}

void LayerColor::setOpacity(uint8_t opacity) {
    LayerRGBA::setOpacity(opacity);
    updateColor();
}

// A cascade from the parent changes the displayed values too, so the
// corners follow it.
void LayerColor::updateDisplayedColor(const Color3B& parentColor) {
    LayerRGBA::updateDisplayedColor(parentColor);
    updateColor();
}

void LayerColor::updateDisplayedOpacity(uint8_t parentOpacity) {
    LayerRGBA::updateDisplayedOpacity(parentOpacity);
    updateColor();
}

void LayerColor::draw() {
    // Without a program nothing is drawn.
    if (!shaderProgram_) return;
    shaderProgram_->use();
    shaderProgram_->setUniformsForBuiltins();
    gl::enableVertexAttribs(gl::AttribFlagPosition | gl::AttribFlagColor);
    // Client-side arrays: make sure no buffer object left bound by a batch
    // reinterprets the pointers as offsets.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Tightly packed arrays (stride 0): two floats per corner position, four per corner colour.
    glVertexAttribPointer(gl::AttribPosition, 2, GL_FLOAT, GL_FALSE, 0, corners_);
    glVertexAttribPointer(gl::AttribColor, 4, GL_FLOAT, GL_FALSE, 0, cornerColors_);
    // Fully opaque with either usual blend, the layer's colour replaces what
    // lies beneath exactly; blending it would only cost time (a great deal
    // with software GL, for a layer that fills the window).
    const bool replaces = colors_.displayedOpacity == 255 && blendFunc_.dst == GL_ONE_MINUS_SRC_ALPHA &&
                          (blendFunc_.src == GL_SRC_ALPHA || blendFunc_.src == GL_ONE);
    // At opacity 255, (SRC_ALPHA, ONE_MINUS_SRC_ALPHA) gives src·1 + dst·0, and (ONE,
    // ONE_MINUS_SRC_ALPHA) gives the same. (ONE, ZERO) therefore produces identical pixels.
    if (replaces) {
        gl::blendFunc(GL_ONE, GL_ZERO);
    } else {
        gl::blendFunc(blendFunc_.src, blendFunc_.dst);
    }
    // Four vertices in strip order make two triangles covering the rectangle.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    gl::incrementDrawCalls();
}

}  // namespace vm
