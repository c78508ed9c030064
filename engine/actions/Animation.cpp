/*
 * Builds and edits an animation's frame list and keeps totalDelayUnits_ as the sum of the frames'
 * delay units, which Animate uses to split time. Each path that sets a whole list first checks
 * that every entry is an AnimationFrame. setFrames ignores a bad list, while
 * initWithAnimationFrames fails on one.
 */
#include "engine/actions/Animation.h"

#include "engine/actions/AnimationFrame.h"
#include "engine/data/Array.h"

namespace vm {

Animation* Animation::create() {
    return createWith(new Animation(), [](Animation& a) { return a.init(); });
}

Animation* Animation::create(Array* frames, float delayPerUnit, uint32_t loops) {
    return createWith(new Animation(),
                      [&](Animation& a) { return a.initWithAnimationFrames(frames, delayPerUnit, loops); });
}

Animation::~Animation() { releaseAndNull(frames_); }

bool Animation::init() { return initWithAnimationFrames(nullptr, 0, 1); }

bool Animation::holdsOnlyFrames(const Array* frames) {
    if (!frames) return true;
    for (Object* item : *frames)
        if (!dynamic_cast<AnimationFrame*>(item)) return false;
    return true;
}

bool Animation::initWithAnimationFrames(Array* frames, float delayPerUnit, uint32_t loops) {
    if (!holdsOnlyFrames(frames)) return false;
    delayPerUnit_ = delayPerUnit;
    loops_ = loops;
    // At least 1 is requested as capacity, even for a null or empty list.
    auto* copy = new Array(frames && frames->count() ? frames->count() : 1);
    if (frames)
        for (Object* frame : *frames) copy->append(frame);
    // setFrames retains the copy and sums its units, so releasing the creation reference leaves
    // frames_ as its owner.
    setFrames(copy);
    copy->release();
    return true;
}

void Animation::setFrames(Array* frames) {
    if (!holdsOnlyFrames(frames)) return;
    assignRetained(frames_, frames);
    totalDelayUnits_ = 0;
    if (frames_)
        for (Object* frame : *frames_) totalDelayUnits_ += static_cast<AnimationFrame*>(frame)->getDelayUnits();
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    AnimationFrame* animationFrame = AnimationFrame::create(frame, 1);
    if (!animationFrame) return;
    if (!frames_) frames_ = new Array(4);
    frames_->append(animationFrame);
    // Each added frame counts as one unit, so three added frames at 0.1 s per unit last 0.3 s.
    totalDelayUnits_ += 1;
}

Object* Animation::copyObject() const {
    auto* copy = new Animation();
    // The copy gets its own list holding the same frame objects.
    copy->initWithAnimationFrames(frames_, delayPerUnit_, loops_);
    copy->restoreFrameOnStop_ = restoreFrameOnStop_;
    return copy;
}

Animation* Animation::clone() const { return static_cast<Animation*>(copyObject()->autorelease()); }

}  // namespace vm
