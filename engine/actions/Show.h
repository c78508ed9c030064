#pragma once

#include "engine/actions/ActionInstant.h"

namespace vm {

// Makes its target visible at once.
class Show : public ActionInstant {
public:
    static Show* create();

    void update(float t) override;
    Show* clone() const override;
    ActionInstant* reverse() const override;
    Object* copyObject() const override { return new Show(); }
};

}  // namespace vm
