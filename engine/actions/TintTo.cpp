/*
 * Fades a node's colour toward to_ by blending each channel from from_, read at startOn. Both
 * steps reach the colour through RGBAProtocol by dynamic_cast, so a node without it is skipped and
 * from_ keeps its earlier value. copyObject copies only the duration and target colour.
 */
#include "engine/actions/TintTo.h"

#include "engine/render/Node.h"
#include "engine/render/RGBAProtocol.h"

namespace vm {

namespace {

// Example: from 200 to 33 at t = 0.5 gives 200 - 83.5 = 116.5, stored as 116.
uint8_t blendChannel(uint8_t from, uint8_t to, float t) {
    // In float, truncated toward zero; t in 0..1 keeps it within 0..255.
    return static_cast<uint8_t>(from + (static_cast<float>(to) - from) * t);
}

}  // namespace

TintTo* TintTo::create(float seconds, uint8_t r, uint8_t g, uint8_t b) {
    return createWith(new TintTo(), [&](TintTo& a) { return a.initWithDuration(seconds, r, g, b); });
}

bool TintTo::initWithDuration(float seconds, uint8_t r, uint8_t g, uint8_t b) {
    ActionInterval::initWithDuration(seconds);
    to_ = Color3B{r, g, b};
    return true;
}

void TintTo::startOn(Node* target) {
    ActionInterval::startOn(target);
    if (auto* rgba = dynamic_cast<RGBAProtocol*>(target)) from_ = rgba->getColor();
}

void TintTo::update(float t) {
    auto* rgba = dynamic_cast<RGBAProtocol*>(target_);
    if (!rgba) return;
    rgba->setColor(Color3B{blendChannel(from_.r, to_.r, t), blendChannel(from_.g, to_.g, t),
                           blendChannel(from_.b, to_.b, t)});
}

Object* TintTo::copyObject() const {
    auto* copy = new TintTo();
    copy->initWithDuration(duration_, to_.r, to_.g, to_.b);
    return copy;
}

TintTo* TintTo::clone() const { return autoreleasedCopy<TintTo>(); }

}  // namespace vm
