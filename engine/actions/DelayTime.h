#pragma once

#include "engine/actions/ActionInterval.h"

namespace vm {

// Waits: an interval action that changes nothing. Followed by a CallFunc in
// a Sequence it is a timed callback.
//
//   node->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create(fire)));
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float seconds);

    DelayTime* clone() const override;
    DelayTime* reverse() const override;
    Object* copyObject() const override;
};

}  // namespace vm
