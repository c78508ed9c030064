#include "engine/actions/AnimationCache.h"

#include "engine/actions/Animation.h"
#include "engine/data/Dictionary.h"

namespace vm {

namespace {
AnimationCache* sharedCache = nullptr;
}

AnimationCache* AnimationCache::shared() {
    if (!sharedCache) sharedCache = new AnimationCache();
    return sharedCache;
}

void AnimationCache::destroyShared() {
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

}  // namespace vm
