/*
 * Holds one frame of an animation: a retained sprite frame, a delay in the animation's units and
 * optional retained user info. create() runs initWithSpriteFrame through createWith, and that init
 * refuses a null sprite frame; clone() autoreleases what copyObject() returns.
 */
#include "engine/actions/AnimationFrame.h"

#include "engine/data/Dictionary.h"
#include "engine/render/SpriteFrame.h"

namespace vm {

AnimationFrame* AnimationFrame::create(SpriteFrame* spriteFrame, float delayUnits, Dictionary* userInfo) {
    return createWith(new AnimationFrame(),
                      [&](AnimationFrame& f) { return f.initWithSpriteFrame(spriteFrame, delayUnits, userInfo); });
}

AnimationFrame::~AnimationFrame() {
    releaseAndNull(spriteFrame_);
    releaseAndNull(userInfo_);
}

bool AnimationFrame::initWithSpriteFrame(SpriteFrame* spriteFrame, float delayUnits, Dictionary* userInfo) {
    if (!spriteFrame) return false;
    setSpriteFrame(spriteFrame);
    delayUnits_ = delayUnits;
    setUserInfo(userInfo);
    return true;
}

void AnimationFrame::setSpriteFrame(SpriteFrame* frame) { assignRetained(spriteFrame_, frame); }

void AnimationFrame::setUserInfo(Dictionary* info) { assignRetained(userInfo_, info); }

Object* AnimationFrame::copyObject() const {
    auto* copy = new AnimationFrame();
    // The copy gets its own cloned sprite frame and its own copied dictionary, so editing one
    // frame's data leaves the other alone; a null field stays null.
    copy->setSpriteFrame(spriteFrame_ ? spriteFrame_->clone() : nullptr);
    copy->delayUnits_ = delayUnits_;
    copy->setUserInfo(userInfo_ ? Dictionary::makeCopyOf(userInfo_) : nullptr);
    return copy;
}

AnimationFrame* AnimationFrame::clone() const { return static_cast<AnimationFrame*>(copyObject()->autorelease()); }

}  // namespace vm
