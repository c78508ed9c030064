/*
 * Creates autoreleased boxed floats and sends a visitor to its visitFloat with the object itself.
 */
#include "engine/data/Float.h"

#include "engine/data/DataVisitor.h"

namespace vm {

Float* Float::make(float value) {
    auto* object = new Float(value);
    object->autorelease();
    return object;
}

void Float::acceptVisitor(DataVisitor& visitor) { visitor.visitFloat(this); }

}  // namespace vm
