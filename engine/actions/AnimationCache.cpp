/*
 * Keeps named animations in one process-wide Dictionary held by a lazily built cache: shared()
 * builds it on first call, destroyShared() drops it, and exists() checks without building. Lookups
 * cast the stored object back to Animation, and the free helper sets a frame from such a lookup on
 * a sprite.
 */
#include "engine/actions/AnimationCache.h"

#include "engine/actions/Animation.h"
#include "engine/actions/AnimationFrame.h"
#include "engine/data/Array.h"
#include "engine/data/Dictionary.h"
#include "engine/render/Sprite.h"

namespace vm {

namespace {
AnimationCache* sharedCache = nullptr;
}

AnimationCache* AnimationCache::shared() {
    if (!sharedCache) sharedCache = new AnimationCache();
    return sharedCache;
}

void AnimationCache::destroyShared() {
    // The global is cleared before release, so from then on exists() is false and shared() builds
    // a fresh cache instead of returning this one.
    AnimationCache* cache = sharedCache;
    sharedCache = nullptr;
    if (cache) cache->release();
}

bool AnimationCache::exists() { return sharedCache != nullptr; }

AnimationCache::AnimationCache() : animations_(new Dictionary()) {}

AnimationCache::~AnimationCache() { animations_->release(); }

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    if (animation) animations_->store(animation, name);
}

void AnimationCache::removeAnimationByName(const std::string& name) { animations_->erase(name); }

Animation* AnimationCache::animationByName(const std::string& name) const {
    return dynamic_cast<Animation*>(animations_->find(name));
}

void setDisplayFrameWithAnimationName(Sprite* sprite, const std::string& name, uint32_t index) {
    // This goes through shared(), so it builds the cache if none exists yet, even when sprite is
    // null.
    Animation* animation = AnimationCache::shared()->animationByName(name);
    Array* frames = animation ? animation->getFrames() : nullptr;
    if (!sprite || !frames || index >= frames->count()) return;
    sprite->setDisplayFrame(static_cast<AnimationFrame*>(frames->at(index))->getSpriteFrame());
}

}  // namespace vm
