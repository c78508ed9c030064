/*
 * Boxes a bool. make autoreleases it, and a visitor receives it through visitBool.
 */
#include "engine/data/Bool.h"

#include "engine/data/DataVisitor.h"

namespace vm {

Bool* Bool::make(bool value) {
    auto* object = new Bool(value);
    object->autorelease();
    return object;
}

void Bool::acceptVisitor(DataVisitor& visitor) { visitor.visitBool(this); }

}  // namespace vm
