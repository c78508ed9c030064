#include "engine/actions/Animate.h"

#include <cmath>

#include "engine/actions/ActionTiming.h"
#include "engine/actions/Animation.h"
#include "engine/actions/AnimationFrame.h"
#include "engine/data/Array.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"

namespace vm {

Animate* Animate::create(Animation* animation) {
    return createWith(new Animate(), [&](Animate& a) { return a.initWithAnimation(animation); });
}

Animate::~Animate() {
    releaseAndNull(animation_);
    releaseAndNull(frameBeforeStart_);
}

bool Animate::initWithAnimation(Animation* animation) {
    if (!animation) return false;
    initWithDuration(animation->getDuration() * animation->getLoops());
    nextFrame_ = 0;
    assignRetained(animation_, animation);
    releaseAndNull(frameBeforeStart_);
    executedLoops_ = 0;

    // Each frame starts at the share of one loop's units that came before
    // it. Counting in units rather than seconds keeps the shares exact (1/4,
    // 2/4, ...) and defined when a unit lasts 0 s; an animation without units
    // shows every frame at once.
    splitTimes_.clear();
    const float totalUnits = animation->getTotalDelayUnits();
    float accumulated = 0;
    if (Array* frames = animation->getFrames()) {
        splitTimes_.reserve(frames->count());
        for (Object* item : *frames) {
            splitTimes_.push_back(totalUnits > 0 ? accumulated / totalUnits : 0);
            accumulated += static_cast<AnimationFrame*>(item)->getDelayUnits();
        }
    }
    return true;
}

void Animate::startOn(Node* target) {
    ActionInterval::startOn(target);
    auto* sprite = dynamic_cast<Sprite*>(target);
    if (sprite && animation_->getRestoreFrameOnStop()) {
        // A repeated animation starts each loop on the frame it has just
        // restored: the frame kept from the first start is still the one.
        if (!sprite->isFrameDisplayed(frameBeforeStart_)) assignRetained(frameBeforeStart_, sprite->displayFrame());
    } else {
        releaseAndNull(frameBeforeStart_);
    }
    nextFrame_ = 0;
    executedLoops_ = 0;
}

void Animate::stop() {
    if (animation_->getRestoreFrameOnStop() && frameBeforeStart_)
        if (auto* sprite = dynamic_cast<Sprite*>(target_)) sprite->setDisplayFrame(frameBeforeStart_);
    ActionInterval::stop();
}

void Animate::update(float t) {
    if (t < 1) {
        const uint32_t loops = animation_->getLoops();
        const double scaled = static_cast<double>(t) * loops;
        // A loop boundary within rounding of t counts as reached, like any
        // other boundary (ActionTiming.h).
        const double whole = std::floor(scaled + kProgressTolerance * loops);
        if (whole > executedLoops_) {
            nextFrame_ = 0;
            executedLoops_ += 1;
        }
        t = static_cast<float>(scaled > whole ? scaled - whole : 0.0);
    }
    auto* sprite = dynamic_cast<Sprite*>(target_);
    Array* frames = animation_->getFrames();
    if (!sprite || !frames) return;
    const uint32_t count = frames->count();
    for (uint32_t i = nextFrame_; i < count && i < splitTimes_.size(); ++i) {
        if (!progressReached(t, splitTimes_[i])) break;
        sprite->setDisplayFrame(static_cast<AnimationFrame*>(frames->at(i))->getSpriteFrame());
        nextFrame_ = i + 1;
    }
}

Object* Animate::copyObject() const {
    auto* copy = new Animate();
    copy->initWithAnimation(animation_->clone());
    return copy;
}

Animate* Animate::clone() const { return autoreleasedCopy<Animate>(); }

Animate* Animate::reverse() const {
    Array* frames = animation_->getFrames();
    Array* reversed = Array::makeWithCapacity(frames && frames->count() ? frames->count() : 1);
    if (frames)
        for (uint32_t i = frames->count(); i-- > 0;)
            reversed->append(static_cast<AnimationFrame*>(frames->at(i))->clone());
    Animation* animation = Animation::create(reversed, animation_->getDelayPerUnit(), animation_->getLoops());
    animation->setRestoreFrameOnStop(animation_->getRestoreFrameOnStop());
    return create(animation);
}

}  // namespace vm
