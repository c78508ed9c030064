#pragma once

#include "engine/actions/ActionInstant.h"

namespace vm {

// Makes its target invisible at once.
class Hide : public ActionInstant {
public:
    static Hide* create();

    void update(float t) override;
    Hide* clone() const override;
    ActionInstant* reverse() const override;
    Object* copyObject() const override { return new Hide(); }
};

}  // namespace vm
