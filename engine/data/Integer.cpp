/*
 * Creates autoreleased boxed integers and sends a visitor to its visitInteger with the object
 * itself.
 */
#include "engine/data/Integer.h"

#include "engine/data/DataVisitor.h"

namespace vm {

Integer* Integer::make(int32_t value) {
    auto* object = new Integer(value);
    object->autorelease();
    return object;
}

void Integer::acceptVisitor(DataVisitor& visitor) { visitor.visitInteger(this); }

}  // namespace vm
