/*
 * Turns tinyxml2's visitor walk into SAXDelegator calls, passing context_ through unchanged.
 */
#include "engine/data/XmlSaxHander.h"

#include <cstring>
#include <vector>

#include "engine/data/SAXDelegator.h"

namespace vm {

bool XmlSaxHander::VisitEnter(const tinyxml2::XMLElement& element, const tinyxml2::XMLAttribute* first) {
    std::vector<const char*> attributes;
    for (const tinyxml2::XMLAttribute* a = first; a; a = a->Next()) {
        attributes.push_back(a->Name());
        attributes.push_back(a->Value());
    }
    // Attributes go as a flat name, value, name, value list closed by nullptr: gid="5" gives
    // {"gid", "5", nullptr}.
    attributes.push_back(nullptr);
    delegator_->startElement(context_, element.Value(), attributes.data());
    // Returning true lets the walk go on into the element's children.
    return true;
}

bool XmlSaxHander::VisitExit(const tinyxml2::XMLElement& element) {
    delegator_->endElement(context_, element.Value());
    return true;
}

bool XmlSaxHander::Visit(const tinyxml2::XMLText& text) {
    const char* value = text.Value();
    delegator_->textHandler(context_, value, static_cast<int>(std::strlen(value)));
    return true;
}

}  // namespace vm
