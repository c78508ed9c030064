#pragma once

#include <cstdint>

#include "engine/core/Clonable.h"
#include "engine/core/Object.h"

namespace vm {

class Array;
class SpriteFrame;

// The data of a frame animation: an ordered list of AnimationFrames, each
// lasting some time units, the length of one unit in seconds and how many
// times the list plays per run. Animate plays it on a sprite.
//
// Retains its frames (the AnimationFrame objects, which may be shared with
// copies of this animation).
//
//   Animation* walk = Animation::create();
//   walk->addSpriteFrame(cache->spriteFrameByName("down2.png"));
//   walk->addSpriteFrame(cache->spriteFrameByName("down1.png"));
//   walk->setDelayPerUnit(0.1f);
//   sprite->runAction(Animate::create(walk));
class Animation : public Object, public Clonable {
public:
    // No frames, 0 s per unit, one loop.
    static Animation* create();
    // frames: an Array of AnimationFrame, copied (the same frame objects).
    // Null if frames holds anything else.
    static Animation* create(Array* frames, float delayPerUnit, uint32_t loops = 1);
    ~Animation() override;

    bool init();
    bool initWithAnimationFrames(Array* frames, float delayPerUnit, uint32_t loops);

    // Appends the frame for one time unit.
    void addSpriteFrame(SpriteFrame* frame);

    virtual float getTotalDelayUnits() const { return totalDelayUnits_; }
    virtual float getDelayPerUnit() const { return delayPerUnit_; }
    virtual void setDelayPerUnit(float seconds) { delayPerUnit_ = seconds; }
    // One loop's length in seconds.
    virtual float getDuration() const { return totalDelayUnits_ * delayPerUnit_; }
    virtual Array* getFrames() const { return frames_; }
    // Replaces the frames (retained, not copied) and recounts the units.
    virtual void setFrames(Array* frames);
    virtual bool getRestoreFrameOnStop() const { return restoreFrameOnStop_; }
    virtual void setRestoreFrameOnStop(bool restore) { restoreFrameOnStop_ = restore; }
    virtual uint32_t getLoops() const { return loops_; }
    virtual void setLoops(uint32_t loops) { loops_ = loops; }

    // Shares the frame objects; copies the timing and the restore flag.
    Animation* clone() const override;
    Object* copyObject() const override;

private:
    Animation() = default;

    static bool holdsOnlyFrames(const Array* frames);

    float totalDelayUnits_ = 0;
    float delayPerUnit_ = 0;
    Array* frames_ = nullptr;
    bool restoreFrameOnStop_ = false;
    uint32_t loops_ = 1;
};

}  // namespace vm
