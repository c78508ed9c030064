#pragma once

#include "engine/core/Clonable.h"
#include "engine/core/Object.h"

namespace vm {

class Dictionary;
class SpriteFrame;

// One picture of an Animation: a sprite frame and how long it shows, in the
// animation's time units.
//
// Retains its sprite frame and its user info.
class AnimationFrame : public Object, public Clonable {
public:
    // Null if spriteFrame is null.
    static AnimationFrame* create(SpriteFrame* spriteFrame, float delayUnits, Dictionary* userInfo = nullptr);
    ~AnimationFrame() override;

    bool initWithSpriteFrame(SpriteFrame* spriteFrame, float delayUnits, Dictionary* userInfo);

    virtual SpriteFrame* getSpriteFrame() const { return spriteFrame_; }
    virtual void setSpriteFrame(SpriteFrame* frame);
    virtual float getDelayUnits() const { return delayUnits_; }
    virtual void setDelayUnits(float units) { delayUnits_ = units; }
    // Free data; nothing in the engine reads it.
    virtual Dictionary* getUserInfo() const { return userInfo_; }
    virtual void setUserInfo(Dictionary* info);

    // A copy of the sprite frame and of the user info, the same delay.
    AnimationFrame* clone() const override;
    Object* copyObject() const override;

private:
    AnimationFrame() = default;

    SpriteFrame* spriteFrame_ = nullptr;
    float delayUnits_ = 0;
    Dictionary* userInfo_ = nullptr;
};

}  // namespace vm
