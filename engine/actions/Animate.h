#pragma once

#include <cstdint>
#include <vector>

#include "engine/actions/ActionInterval.h"

namespace vm {

class Animation;
class SpriteFrame;

// Plays an Animation on a Sprite: each frame is shown (setDisplayFrame) in
// the frame whose time reaches its start, and the last step shows every
// frame not yet shown, ending on the last one. With the animation's
// restoreFrameOnStop set, stopping the action puts back the frame the
// sprite showed before it started. Removing the action from its node
// (stopAllActions) does not stop it, so it restores nothing.
//
// Retains its animation and, while it runs, the frame to restore. Targets
// that are not sprites are left alone.
//
//   sprite->runAction(RepeatForever::create(Animate::create(idle)));
class Animate : public ActionInterval {
public:
    // Null if animation is null.
    static Animate* create(Animation* animation);
    ~Animate() override;

    bool initWithAnimation(Animation* animation);

    void startOn(Node* target) override;
    void stop() override;
    void update(float t) override;
    Animate* clone() const override;
    // Copies of the frames in reverse order, with the same timing.
    Animate* reverse() const override;
    Object* copyObject() const override;

    Animation* getAnimation() const { return animation_; }
    // The fraction of one loop at which each frame starts.
    const std::vector<float>& getSplitTimes() const { return splitTimes_; }

private:
    Animate() = default;

    Animation* animation_ = nullptr;
    std::vector<float> splitTimes_;
    uint32_t nextFrame_ = 0;
    SpriteFrame* frameBeforeStart_ = nullptr;
    uint32_t executedLoops_ = 0;
};

}  // namespace vm
