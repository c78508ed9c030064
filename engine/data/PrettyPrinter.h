#pragma once

#include <string>

#include "engine/data/DataVisitor.h"

namespace vm {

// Dumps a tree of value containers as indented text, for diagnostics.
// Containers open on a new line and indent their elements by one tab per
// level; array lines carry a two-digit position, dictionary lines the key.
//
//   PrettyPrinter printer;
//   tree->acceptVisitor(printer);
//   std::puts(printer.result().c_str());
class PrettyPrinter : public DataVisitor {
public:
    explicit PrettyPrinter(int indentLevel = 0);

    void visitObject(const Object* object) override;
    void visitSet(const Set* value) override;
    void visitDictionary(const Dictionary* value) override;
    void visitArray(const Array* value) override;
    void visitString(const String* value) override;
    void visitDouble(const Double* value) override;
    void visitFloat(const Float* value) override;
    void visitInteger(const Integer* value) override;
    void visitBool(const Bool* value) override;

    void clear() { result_.clear(); }
    const std::string& result() const { return result_; }

private:
    void setIndentLevel(int level);
    // The text of a new printer at the current level that visited obj.
    std::string printNested(Object* obj) const;

    int indentLevel_ = 0;
    std::string indent_;
    std::string result_;
};

}  // namespace vm
