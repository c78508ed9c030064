/*
 * Checks the text that PrettyPrinter builds as a visitor. `print` visits one object with a printer
 * started at a given indent level and returns the text it has built up. Scalars print only their
 * value. Containers print an opening tag on a fresh line, then one tab-indented line per entry,
 * then a closing tag, and each nested container goes one level deeper.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/data/Array.h"
#include "engine/data/Bool.h"
#include "engine/data/Dictionary.h"
#include "engine/data/Double.h"
#include "engine/data/Float.h"
#include "engine/data/Integer.h"
#include "engine/data/PrettyPrinter.h"
#include "engine/data/Set.h"
#include "engine/data/String.h"
#include "tests/support/PoolTest.h"

using namespace vm;
using vm::test::PoolTest;

namespace {
struct PrettyPrinterTest : PoolTest {
    // `level` is the starting tab count, so printing at level 1 puts one extra tab in front of
    // every line of the tree.
    static std::string print(Object* obj, int level = 0) {
        PrettyPrinter printer(level);
        obj->acceptVisitor(printer);
        return printer.result();
    }
};
}  // namespace

TEST_F(PrettyPrinterTest, ScalarsPrintTheirValue) {
    Object plain;
    char address[32];
    // A plain Object has no value of its own and prints its address, so the expected text is
    // formatted the same way with %p.
    std::snprintf(address, sizeof address, "%p", static_cast<void*>(&plain));
    const struct {
        Object* obj;
        std::string expected;
    } cases[] = {
        {Bool::make(true), "true"},       {Bool::make(false), "false"},
        {Integer::make(-12), "-12"},      {Float::make(1.5f), "1.500000"},
        {Double::make(0.25), "0.250000"}, {String::make("a\tb"), "a\tb"},
        {&plain, address},
    };
    // Floats and doubles print with six decimals, so 1.5f gives "1.500000". The tab inside the
    // string is printed unescaped.
    for (const auto& c : cases) EXPECT_EQ(print(c.obj), c.expected);
}

TEST_F(PrettyPrinterTest, NestedTreeIsIndentedByLevel) {
    Array* list = Array::make();
    list->append(String::make("x"));
    list->append(Integer::make(2));
    Dictionary* root = Dictionary::make();
    root->store(String::make("cave"), "name");
    root->store(list, "items");
    root->store(Dictionary::make(), "empty");

    // Entries sit one tab deeper than their container's tags. A nested container goes after "key:
    // " on a new line indented to its entry's level. An empty dictionary still prints a blank line
    // between its tags.
    EXPECT_EQ(print(root),
              "\n<dict>\n"
              "\tname: cave\n"
              "\titems: \n\t<array>\n"
              "\t\t00: x\n"
              "\t\t01: 2\n"
              "\t</array>\n"
              "\tempty: \n\t<dict>\n"
              "\n\t</dict>\n"
              "</dict>");
}

TEST_F(PrettyPrinterTest, SetsCloseWithANewlineAndIntegerKeysPrintEmpty) {
    Set* set = Set::make();
    set->add(String::make("only"));
    Dictionary* d = Dictionary::make();
    d->store(set, 5);
    // Starting at level 1 adds a tab everywhere. The integer key 5 prints as nothing before ": ",
    // and the set's closing tag is followed by an extra blank line.
    EXPECT_EQ(print(d, 1),
              "\n\t<dict>\n"
              "\t\t: \n\t\t<set>\n"
              "\t\t\tonly\n"
              "\t\t</set>\n\n"
              "\t</dict>");

    PrettyPrinter printer;
    set->acceptVisitor(printer);
    // `clear` empties the text gathered by the earlier visit.
    printer.clear();
    EXPECT_EQ(printer.result(), "");
}
