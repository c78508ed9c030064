#pragma once

#include "engine/data/Dictionary.h"
#include "engine/data/String.h"

// The String stored under key, or null when the key is absent. (Dictionary's
// findString gives an empty String for a missing key, but the level rules
// tell a missing property from an empty one: an empty value names a target.)
inline vm::String* propertyText(const vm::Dictionary* properties, const char* key) {
    return properties ? dynamic_cast<vm::String*>(properties->find(key)) : nullptr;
}
