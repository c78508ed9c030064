/*
 * Holds the logical frame size, the design resolution and the scales and centred viewport between
 * them, and converts between design points and frame pixels for the GL viewport, the scissor box
 * and touch input. setFrameSize resets the design resolution but leaves the scales and viewport
 * alone, so setDesignResolution must follow it for those to match the frame. Touches are kept in a
 * fixed slot array, indexed by platform id through touchSlots_. Each batch is gathered into a Set
 * and handed to the touch receiver.
 */
#include "engine/platform/EGLViewProtocol.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Director.h"
#include "engine/data/Set.h"
#include "engine/platform/input/EGLTouchDelegate.h"
#include "engine/platform/input/Touch.h"

namespace vm {

EGLViewProtocol::EGLViewProtocol() = default;
EGLViewProtocol::~EGLViewProtocol() {
    // Touches still down when the view goes are owned by their slots and released here.
    for (Touch*& touch : touches_) releaseAndNull(touch);
}

void EGLViewProtocol::setFrameSize(float width, float height) {
    frameSize_ = Size(width, height);
    designResolution_ = frameSize_;
}

Size EGLViewProtocol::getVisibleSize() const {
    // Visible size is the frame divided by the scale. Frame 320×144 with design 160×144 gives
    // NoBorder scale max(2,1)=2, so 160×72 is visible.
    if (resolutionPolicy_ == NoBorder) return Size(frameSize_.width / scaleX_, frameSize_.height / scaleY_);
    return designResolution_;
}

Point EGLViewProtocol::getVisibleOrigin() const {
    if (resolutionPolicy_ == NoBorder) {
        // The origin is half of what is cropped. In the same example it is ((160-160)/2,
        // (144-72)/2) = (0, 36).
        return Point((designResolution_.width - frameSize_.width / scaleX_) / 2,
                     (designResolution_.height - frameSize_.height / scaleY_) / 2);
    }
    return Point(0, 0);
}

void EGLViewProtocol::setDesignResolution(float width, float height, int32_t policy) {
    // Either value at zero would divide by zero in the scales below.
    if (width == 0.0f || height == 0.0f) return;
    designResolution_ = Size(width, height);
    scaleX_ = frameSize_.width / width;
    scaleY_ = frameSize_.height / height;
    // ExactFit and unknown policies fall through to the default and keep separate scales, so the
    // viewport fills the frame exactly.
    switch (policy) {
    case NoBorder: scaleX_ = scaleY_ = std::max(scaleX_, scaleY_); break;
    case ShowAll: scaleX_ = scaleY_ = std::min(scaleX_, scaleY_); break;
    case FixedHeight:
        scaleX_ = scaleY_;
        // The design width is widened to fill the frame at the height's scale. Frame 320×144 with
        // design 160×100 gives scale 1.44 and width ceil(222.2) = 223.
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
    // The design area is centred in the frame. ShowAll with frame 320×144 and design 160×144 gives
    // scale 1 and viewport (80, 0, 160, 144).
    viewportRect_ = Rect((frameSize_.width - viewW) / 2, (frameSize_.height - viewH) / 2, viewW, viewH);
    resolutionPolicy_ = policy;
    // The director is told the final design resolution, including any size the fixed policies
    // widened.
    Director::shared()->designResolutionChanged(designResolution_);
}

EGLViewProtocol::GLBox EGLViewProtocol::boxForPoints(float x, float y, float w, float h, float zoom) const {
    // The viewport origin is in frame pixels, so it is zoomed but not scaled. x 10, scale 1,
    // origin 80, zoom 2 gives 180.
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
    // This inverts boxForPoints at zoom 1, so the result is in points. Fractions lost to
    // truncation when the box was set do not come back.
    return Rect((static_cast<float>(box[0]) - viewportRect_.origin.x) / scaleX_,
                (static_cast<float>(box[1]) - viewportRect_.origin.y) / scaleY_,
                static_cast<float>(box[2]) / scaleX_, static_cast<float>(box[3]) / scaleY_);
}

void EGLViewProtocol::setViewName(const char* name) {
    if (!name || !*name) return;
    size_t length = std::strlen(name);
    // One byte is kept for the terminator, so at most 49 bytes of text are stored.
    if (length > sizeof viewName_ - 1) {
        length = sizeof viewName_ - 1;
        // Never cut a UTF-8 sequence in half: the title must stay valid text.
        while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) --length;
    }
    std::memcpy(viewName_, name, length);
    viewName_[length] = '\0';
}

void EGLViewProtocol::beginTouches(int count, const intptr_t ids[], const float xs[], const float ys[]) {
    updateTouches(TouchPhase::Began, count, ids, xs, ys);
}

void EGLViewProtocol::moveTouches(int count, const intptr_t ids[], const float xs[], const float ys[]) {
    updateTouches(TouchPhase::Moved, count, ids, xs, ys);
}

void EGLViewProtocol::endTouches(int count, const intptr_t ids[], const float xs[], const float ys[]) {
    updateTouches(TouchPhase::Ended, count, ids, xs, ys);
}

void EGLViewProtocol::cancelTouches(int count, const intptr_t ids[], const float xs[], const float ys[]) {
    updateTouches(TouchPhase::Cancelled, count, ids, xs, ys);
}

void EGLViewProtocol::updateTouches(TouchPhase phase, int count, const intptr_t ids[], const float xs[],
                                    const float ys[]) {
    // A fresh set is made for each batch and released at the end.
    Set* updated = new Set();
    for (int i = 0; i < count; ++i) {
        // Positions arrive in frame pixels and are mapped back into design points through the
        // viewport.
        float x = (xs[i] - viewportRect_.origin.x) / scaleX_;
        float y = (ys[i] - viewportRect_.origin.y) / scaleY_;
        auto found = touchSlots_.find(ids[i]);
        if (phase == TouchPhase::Began) {
            // A second begin for an id that is already down is dropped.
            if (found != touchSlots_.end()) continue;
            int slot = 0;
            while (slot < MaxTouches && touches_[slot]) ++slot;
            // With every slot taken the new touch is dropped, not queued.
            if (slot == MaxTouches) continue;
            touches_[slot] = new Touch();
            touches_[slot]->setTouchInfo(slot, x, y);
            // The slot number doubles as the touch's id, so a freed low slot is reused by the next
            // begin.
            touchSlots_[ids[i]] = slot;
            updated->add(touches_[slot]);
            continue;
        }
        // Moves, ends and cancels for ids never begun, or already ended, are skipped.
        if (found == touchSlots_.end()) continue;
        int slot = found->second;
        touches_[slot]->setTouchInfo(slot, x, y);
        updated->add(touches_[slot]);
        // The slot and the id mapping are freed at once, so the same platform id may begin again
        // in the next batch.
        if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
            // The set keeps the touch alive while it is delivered.
            releaseAndNull(touches_[slot]);
            touchSlots_.erase(found);
        }
    }
    // An empty batch is not delivered, and without a receiver the touches are still tracked.
    if (updated->count() > 0 && touchReceiver_) {
        switch (phase) {
        case TouchPhase::Began: touchReceiver_->touchesBegan(updated, nullptr); break;
        case TouchPhase::Moved: touchReceiver_->touchesMoved(updated, nullptr); break;
        case TouchPhase::Ended: touchReceiver_->touchesEnded(updated, nullptr); break;
        case TouchPhase::Cancelled: touchReceiver_->touchesCancelled(updated, nullptr); break;
        }
    }
    updated->release();
}

}  // namespace vm
