/*
 * Prints value trees as indented text through the visitor interface. Leaves and unknown objects
 * append one short piece of text to result_, while containers write an opening tag, their children
 * and a closing tag. Each child is printed by a fresh nested printer one level deeper, and its
 * text is appended here. setIndentLevel keeps indent_ in step with indentLevel_, so the indent is
 * raised before the children and lowered after them.
 */
#include "engine/data/PrettyPrinter.h"

#include <cstdio>

#include "engine/data/Array.h"
#include "engine/data/Bool.h"
#include "engine/data/Dictionary.h"
#include "engine/data/Double.h"
#include "engine/data/Float.h"
#include "engine/data/Integer.h"
#include "engine/data/Set.h"
#include "engine/data/String.h"

namespace vm {

namespace {
template <typename... Args>
std::string format(const char* fmt, Args... args) {
    // Runs snprintf twice: the first call measures the text, the second writes it into a string
    // with one spare byte for the terminator, which is then removed. A formatting error or empty
    // output gives "".
    int size = std::snprintf(nullptr, 0, fmt, args...);
    if (size <= 0) return std::string();
    std::string text(static_cast<size_t>(size) + 1, '\0');
    std::snprintf(&text[0], text.size(), fmt, args...);
    text.pop_back();
    return text;
}
}  // namespace

PrettyPrinter::PrettyPrinter(int indentLevel) { setIndentLevel(indentLevel); }

void PrettyPrinter::setIndentLevel(int level) {
    indentLevel_ = level;
    // A negative level gives no indent rather than a bad size.
    indent_.assign(level > 0 ? static_cast<size_t>(level) : 0, '\t');
}

std::string PrettyPrinter::printNested(Object* obj) const {
    // The nested printer starts at this printer's current level, so a container inside a container
    // opens one tab deeper, and its text comes back as a whole.
    PrettyPrinter nested(indentLevel_);
    obj->acceptVisitor(nested);
    return nested.result_;
}

void PrettyPrinter::visitObject(const Object* object) {
    result_ += format("%p", static_cast<const void*>(object));
}

void PrettyPrinter::visitBool(const Bool* value) { result_ += value->value() ? "true" : "false"; }

void PrettyPrinter::visitInteger(const Integer* value) { result_ += format("%d", value->value()); }

void PrettyPrinter::visitFloat(const Float* value) {
    result_ += format("%f", static_cast<double>(value->value()));
}

void PrettyPrinter::visitDouble(const Double* value) { result_ += format("%lf", value->value()); }

void PrettyPrinter::visitString(const String* value) { result_ += value->str(); }

void PrettyPrinter::visitArray(const Array* value) {
    result_ += "\n" + indent_ + "<array>\n";
    // The level is raised before the elements and lowered after them, so the closing tag lines up
    // with the opening one.
    setIndentLevel(indentLevel_ + 1);
    int i = 0;
    for (Object* element : *value) {
        if (i > 0) result_ += "\n";
        // Each position is padded to two digits, so the fourth element at level 1 starts "\t03: ".
        result_ += format("%s%02d: ", indent_.c_str(), i);
        result_ += printNested(element);
        ++i;
    }
    setIndentLevel(indentLevel_ - 1);
    result_ += "\n" + indent_ + "</array>";
}

void PrettyPrinter::visitDictionary(const Dictionary* value) {
    result_ += "\n" + indent_ + "<dict>\n";
    setIndentLevel(indentLevel_ + 1);
    bool first = true;
    for (Dictionary::Element e : *value) {
        if (!first) result_ += "\n";
        first = false;
        result_ += indent_ + e.stringKey() + ": ";
        result_ += printNested(e.value());
    }
    setIndentLevel(indentLevel_ - 1);
    result_ += "\n" + indent_ + "</dict>";
}

void PrettyPrinter::visitSet(const Set* value) {
    result_ += "\n" + indent_ + "<set>\n";
    setIndentLevel(indentLevel_ + 1);
    bool first = true;
    for (Object* member : *value) {
        if (!first) result_ += "\n";
        first = false;
        result_ += indent_;
        result_ += printNested(member);
    }
    setIndentLevel(indentLevel_ - 1);
    result_ += "\n" + indent_ + "</set>\n";
}

}  // namespace vm
