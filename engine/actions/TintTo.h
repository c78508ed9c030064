#pragma once

#include <cstdint>

#include "engine/actions/ActionInterval.h"
#include "engine/render/Color.h"

namespace vm {

// Fades its target's colour to a given colour over the duration, starting
// from the colour it has when the action starts. Targets without a colour
// are left alone. Has no reverse (null).
//
//   label->runAction(TintTo::create(1.0f, 33, 32, 16));   // fade to the darkest shade
class TintTo : public ActionInterval {
public:
    static TintTo* create(float seconds, uint8_t r, uint8_t g, uint8_t b);

    bool initWithDuration(float seconds, uint8_t r, uint8_t g, uint8_t b);

    void startOn(Node* target) override;
    void update(float t) override;
    TintTo* clone() const override;
    ActionInterval* reverse() const override { return nullptr; }
    Object* copyObject() const override;

private:
    TintTo() = default;

    Color3B to_;
    Color3B from_;
};

}  // namespace vm
