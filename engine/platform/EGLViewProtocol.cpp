#include "engine/platform/EGLViewProtocol.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Director.h"

namespace vm {

EGLViewProtocol::EGLViewProtocol() = default;
EGLViewProtocol::~EGLViewProtocol() = default;

void EGLViewProtocol::setFrameSize(float width, float height) {
    frameSize_ = Size(width, height);
    designResolution_ = frameSize_;
}

Size EGLViewProtocol::getVisibleSize() const {
    if (resolutionPolicy_ == NoBorder) return Size(frameSize_.width / scaleX_, frameSize_.height / scaleY_);
    return designResolution_;
}

Point EGLViewProtocol::getVisibleOrigin() const {
    if (resolutionPolicy_ == NoBorder) {
        return Point((designResolution_.width - frameSize_.width / scaleX_) / 2,
                     (designResolution_.height - frameSize_.height / scaleY_) / 2);
    }
    return Point(0, 0);
}

void EGLViewProtocol::setDesignResolution(float width, float height, int32_t policy) {
    if (width == 0.0f || height == 0.0f) return;
    designResolution_ = Size(width, height);
    scaleX_ = frameSize_.width / width;
    scaleY_ = frameSize_.height / height;
    switch (policy) {
    case NoBorder: scaleX_ = scaleY_ = std::max(scaleX_, scaleY_); break;
    case ShowAll: scaleX_ = scaleY_ = std::min(scaleX_, scaleY_); break;
    case FixedHeight:
        scaleX_ = scaleY_;
        designResolution_.width = std::ceil(frameSize_.width / scaleX_);
        break;
    case FixedWidth:
        scaleY_ = scaleX_;
        designResolution_.height = std::ceil(frameSize_.height / scaleY_);
        break;
    default: break;
    }
    float viewW = designResolution_.width * scaleX_;
    float viewH = designResolution_.height * scaleY_;
    viewportRect_ = Rect((frameSize_.width - viewW) / 2, (frameSize_.height - viewH) / 2, viewW, viewH);
    resolutionPolicy_ = policy;
    Director::shared()->designResolutionChanged(designResolution_);
}

EGLViewProtocol::GLBox EGLViewProtocol::boxForPoints(float x, float y, float w, float h, float zoom) const {
    return GLBox{static_cast<int32_t>(x * scaleX_ * zoom + viewportRect_.origin.x * zoom),
                 static_cast<int32_t>(y * scaleY_ * zoom + viewportRect_.origin.y * zoom),
                 static_cast<int32_t>(w * scaleX_ * zoom), static_cast<int32_t>(h * scaleY_ * zoom)};
}

void EGLViewProtocol::setViewportInPoints(float x, float y, float w, float h) {
    GLBox box = boxForPoints(x, y, w, h, 1.0f);
    glViewport(box.x, box.y, box.width, box.height);
}

void EGLViewProtocol::setScissorInPoints(float x, float y, float w, float h) {
    GLBox box = boxForPoints(x, y, w, h, 1.0f);
    glScissor(box.x, box.y, box.width, box.height);
}

bool EGLViewProtocol::isScissorEnabled() const { return glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE; }

Rect EGLViewProtocol::getScissorRect() const {
    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    return Rect((static_cast<float>(box[0]) - viewportRect_.origin.x) / scaleX_,
                (static_cast<float>(box[1]) - viewportRect_.origin.y) / scaleY_,
                static_cast<float>(box[2]) / scaleX_, static_cast<float>(box[3]) / scaleY_);
}

void EGLViewProtocol::setViewName(const char* name) {
    if (!name || !*name) return;
    size_t length = std::strlen(name);
    if (length > sizeof viewName_ - 1) {
        length = sizeof viewName_ - 1;
        // Never cut a UTF-8 sequence in half: the title must stay valid text.
        while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) --length;
    }
    std::memcpy(viewName_, name, length);
    viewName_[length] = '\0';
}

void EGLViewProtocol::beginTouches(int, const intptr_t[], const float[], const float[]) {}
void EGLViewProtocol::moveTouches(int, const intptr_t[], const float[], const float[]) {}
void EGLViewProtocol::endTouches(int, const intptr_t[], const float[], const float[]) {}
void EGLViewProtocol::cancelTouches(int, const intptr_t[], const float[], const float[]) {}

}  // namespace vm
