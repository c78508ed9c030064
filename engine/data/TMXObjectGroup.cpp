/*
 * Implements an object group's storage and lookups: the group starts with an empty properties
 * dictionary and objects array of its own, the setters replace them, and findObject scans the
 * objects in array order for the first name match.
 */
#include "engine/data/TMXObjectGroup.h"

#include "engine/data/Array.h"
#include "engine/data/Dictionary.h"
#include "engine/data/String.h"

namespace vm {

TMXObjectGroup::TMXObjectGroup() : properties_(new Dictionary), objects_(new Array) {}

TMXObjectGroup::~TMXObjectGroup() {
    releaseAndNull(properties_);
    releaseAndNull(objects_);
}

void TMXObjectGroup::setProperties(Dictionary* properties) { assignRetained(properties_, properties); }

void TMXObjectGroup::setObjects(Array* objects) { assignRetained(objects_, objects); }

Dictionary* TMXObjectGroup::findObject(const std::string& wanted) const {
    if (!objects_) return nullptr;
    for (Object* item : *objects_) {
        auto* object = dynamic_cast<Dictionary*>(item);
        // Items that are not dictionaries, or whose "name" is absent or not a String, are skipped
        // rather than ending the search.
        if (!object) continue;
        auto* objectName = dynamic_cast<String*>(object->find("name"));
        if (objectName && objectName->str() == wanted) return object;
    }
    return nullptr;
}

// A group whose properties were set to null answers null for every key.
Object* TMXObjectGroup::findProperty(const std::string& key) const {
    return properties_ ? properties_->find(key) : nullptr;
}

}  // namespace vm
