#include "engine/data/Set.h"

#include "engine/data/DataVisitor.h"

namespace vm {

Set::~Set() {
    std::set<Object*> members;
    members.swap(members_);
    for (Object* obj : members) obj->release();
}

Set* Set::make() {
    auto* set = new Set();
    set->autorelease();
    return set;
}

Set* Set::duplicate() const {
    auto* copy = new Set();
    for (Object* obj : members_) copy->add(obj);
    return copy;
}

void Set::add(Object* obj) {
    if (!obj) return;
    if (members_.insert(obj).second) obj->retain();
}

void Set::remove(Object* obj) {
    // Erase before releasing: the release may destroy obj, and its
    // destructor may look at this set.
    if (members_.erase(obj) > 0) obj->release();
}

bool Set::contains(const Object* obj) const {
    return members_.count(const_cast<Object*>(obj)) > 0;
}

void Set::acceptVisitor(DataVisitor& visitor) { visitor.visitSet(this); }

}  // namespace vm
