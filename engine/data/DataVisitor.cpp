/*
 * Default cases of DataVisitor. Each visitX forwards its value to visitObject, so a subclass
 * overrides only the kinds it treats specially and gets the generic case for the rest.
 */
#include "engine/data/DataVisitor.h"

#include "engine/data/Array.h"
#include "engine/data/Bool.h"
#include "engine/data/Dictionary.h"
#include "engine/data/Double.h"
#include "engine/data/Float.h"
#include "engine/data/Integer.h"
#include "engine/data/Set.h"
#include "engine/data/String.h"

namespace vm {

// Each pointer converts implicitly to const Object*, which these calls need in order to compile.
void DataVisitor::visitSet(const Set* value) { visitObject(value); }
void DataVisitor::visitDictionary(const Dictionary* value) { visitObject(value); }
void DataVisitor::visitArray(const Array* value) { visitObject(value); }
void DataVisitor::visitString(const String* value) { visitObject(value); }
void DataVisitor::visitDouble(const Double* value) { visitObject(value); }
void DataVisitor::visitFloat(const Float* value) { visitObject(value); }
void DataVisitor::visitInteger(const Integer* value) { visitObject(value); }
void DataVisitor::visitBool(const Bool* value) { visitObject(value); }

}  // namespace vm
