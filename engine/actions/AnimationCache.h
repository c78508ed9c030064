#pragma once

#include <string>

#include "engine/core/Object.h"

namespace vm {

class Animation;
class Dictionary;
class Sprite;

// The process-wide store of animations by name, created on first use and
// destroyed by the director's tear-down. Sprites can show a frame of a
// named animation (setDisplayFrameWithAnimationName below).
//
// Retains the animations it holds.
//
//   AnimationCache::shared()->addAnimation(walk, "walk");
//   Animation* again = AnimationCache::shared()->animationByName("walk");
class AnimationCache : public Object {
public:
    static AnimationCache* shared();
    static void destroyShared();
    static bool exists();

    // Replaces an animation of the same name; a null animation is ignored.
    void addAnimation(Animation* animation, const std::string& name);
    void removeAnimationByName(const std::string& name);
    // Null when there is none of that name.
    Animation* animationByName(const std::string& name) const;

private:
    AnimationCache();
    ~AnimationCache() override;

    Dictionary* animations_;
};

// Shows frame `index` of the cache's animation `name` on sprite; an unknown
// name or an index past its frames changes nothing.
//
//   setDisplayFrameWithAnimationName(hero, "walk", 0);
void setDisplayFrameWithAnimationName(Sprite* sprite, const std::string& name, uint32_t index);

}  // namespace vm
