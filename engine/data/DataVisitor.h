/*
 * Declares the visitor that data objects call back from acceptVisitor, as Array does with
 * visitArray. Forward declarations keep the data headers out of this one.
 */
#pragma once

namespace vm {

class Object;
class Set;
class Dictionary;
class Array;
class String;
class Double;
class Float;
class Integer;
class Bool;

// One case per value kind; every case falls back to visitObject.
class DataVisitor {
public:
    virtual ~DataVisitor() = default;
    // This is the only pure case, so every subclass must supply the generic fallback.
    virtual void visitObject(const Object* object) = 0;
    virtual void visitSet(const Set* value);
    virtual void visitDictionary(const Dictionary* value);
    virtual void visitArray(const Array* value);
    virtual void visitString(const String* value);
    virtual void visitDouble(const Double* value);
    virtual void visitFloat(const Float* value);
    virtual void visitInteger(const Integer* value);
    virtual void visitBool(const Bool* value);
};

}  // namespace vm
