/*
 * Creates autoreleased Double boxes and sends visitors to visitDouble.
 */
#include "engine/data/Double.h"

#include "engine/data/DataVisitor.h"

namespace vm {

Double* Double::make(double value) {
    auto* object = new Double(value);
    object->autorelease();
    return object;
}

void Double::acceptVisitor(DataVisitor& visitor) { visitor.visitDouble(this); }

}  // namespace vm
