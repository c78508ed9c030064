#include "engine/core/Object.h"

#include "engine/core/AutoreleasePool.h"
#include "engine/data/DataVisitor.h"

namespace vm {

namespace {
int32_t lastObjectId = 0;  // never reset: ids stay unique for the process
}

Object::Object() : id_(++lastObjectId) {}

Object::~Object() {
    // A queued object that dies early must leave the pool, or the next drain
    // would release freed memory.
    if (autoreleaseCount_ > 0) AutoreleasePoolStack::shared().removeObject(this);
}

void Object::acceptVisitor(DataVisitor& visitor) { visitor.visitObject(this); }

void Object::release() {
    if (--referenceCount_ == 0) delete this;
}

Object* Object::autorelease() {
    AutoreleasePoolStack::shared().addObject(this);
    return this;
}

}  // namespace vm
