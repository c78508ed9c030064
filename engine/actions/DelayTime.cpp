/*
 * Builds and copies a wait from its duration alone and overrides no update; its reverse is a new
 * wait of the same length.
 */
#include "engine/actions/DelayTime.h"

namespace vm {

DelayTime* DelayTime::create(float seconds) {
    return createWith(new DelayTime(), [&](DelayTime& a) { return a.initWithDuration(seconds); });
}

Object* DelayTime::copyObject() const {
    auto* copy = new DelayTime();
    copy->initWithDuration(duration_);
    return copy;
}

DelayTime* DelayTime::clone() const { return autoreleasedCopy<DelayTime>(); }

DelayTime* DelayTime::reverse() const { return create(duration_); }

}  // namespace vm
