/*
 * Turns a Dictionary tree into XML property-list text with tinyxml2. PlistBuilder walks the tree
 * recursively and makes one element per value, building them in the document that printPlist owns.
 * printPlist adds the declaration, doctype and <plist> wrapper around the root element and prints
 * the whole document to a string. writePlist hands that text to replaceFileContents. A depth limit
 * keeps a self-containing or very deep tree from recursing without end, and any breach of it fails
 * the whole document.
 */
#include "engine/data/PlistWriter.h"

#include <tinyxml2.h>

#include <string>

#include "engine/data/Array.h"
#include "engine/data/AtomicFile.h"
#include "engine/data/Dictionary.h"
#include "engine/data/String.h"

namespace vm {

namespace {

// Deeper trees cannot be read back (the reader stops nesting at about a
// hundred levels) and a container that holds itself would never end.
constexpr int kMaxDepth = 64;

class PlistBuilder {
public:
    explicit PlistBuilder(tinyxml2::XMLDocument& document) : document_(document) {}

    // Null when value has no property-list form or the tree is too deep.
    tinyxml2::XMLElement* element(const Object* value, int depth) {
        // This check also ends a container that holds itself, because every pass through it adds
        // one level until the limit is passed.
        if (depth > kMaxDepth) {
            failed = true;
            return nullptr;
        }
        if (auto* text = dynamic_cast<const String*>(value)) {
            tinyxml2::XMLElement* node = document_.NewElement("string");
            node->SetText(text->text());
            return node;
        }
        if (auto* array = dynamic_cast<const Array*>(value)) {
            tinyxml2::XMLElement* node = document_.NewElement("array");
            for (Object* item : *array) {
                // A child with no property-list form is left out, and the array keeps its
                // remaining items in order.
                if (tinyxml2::XMLElement* child = element(item, depth + 1)) node->InsertEndChild(child);
            }
            return node;
        }
        if (auto* dict = dynamic_cast<const Dictionary*>(value)) {
            tinyxml2::XMLElement* node = document_.NewElement("dict");
            for (const Dictionary::Element& entry : *dict) {
                tinyxml2::XMLElement* child = element(entry.value(), depth + 1);
                // A value with no form is dropped together with its key, so no <key> element is
                // left without a value.
                if (!child) continue;
                tinyxml2::XMLElement* key = document_.NewElement("key");
                // Integer-keyed dictionaries have no text key; their number is
                // written so that no entry is lost.
                const std::string keyText = dict->keyKind() == Dictionary::KeyKind::Int
                                                ? std::to_string(entry.intKey())
                                                : std::string(entry.stringKey());
                key->SetText(keyText.c_str());
                node->InsertEndChild(key);
                node->InsertEndChild(child);
            }
            return node;
        }
        return nullptr;
    }

    bool failed = false;

private:
    tinyxml2::XMLDocument& document_;
};

}  // namespace

bool printPlist(const Dictionary* dict, std::string& text) {
    if (!dict) return false;
    tinyxml2::XMLDocument document;
    document.InsertEndChild(document.NewDeclaration("xml version=\"1.0\" encoding=\"UTF-8\""));
    document.InsertEndChild(document.NewUnknown(
        "DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\""));
    tinyxml2::XMLElement* plist = document.NewElement("plist");
    plist->SetAttribute("version", "1.0");
    document.InsertEndChild(plist);

    PlistBuilder builder(document);
    tinyxml2::XMLElement* root = builder.element(dict, 0);
    // failed is checked as well as root, because a branch that is too deep only returns null for
    // itself while its ancestors still return elements; any such breach fails the whole document.
    if (!root || builder.failed) return false;
    plist->InsertEndChild(root);

    tinyxml2::XMLPrinter printer;
    document.Print(&printer);
    // CStrSize counts the terminating zero, so one is subtracted to keep it out of the string.
    text.assign(printer.CStr(), size_t(printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0));
    return true;
}

bool writePlist(const Dictionary* dict, const std::string& path) {
    std::string text;
    if (!printPlist(dict, text)) return false;
    return replaceFileContents(path, text.data(), text.size());
}

}  // namespace vm
