#pragma once

#include <tinyxml2.h>

namespace vm {

class SAXDelegator;

// Walks a parsed tinyxml2 document and turns elements and text nodes into
// SAXDelegator events; declarations, comments and unknown nodes give none.
// Keeps pointers to the context and the delegator for the walk.
class XmlSaxHander : public tinyxml2::XMLVisitor {
public:
    XmlSaxHander(void* context, SAXDelegator* delegator) : context_(context), delegator_(delegator) {}

    bool VisitEnter(const tinyxml2::XMLElement& element, const tinyxml2::XMLAttribute* first) override;
    bool VisitExit(const tinyxml2::XMLElement& element) override;
    bool Visit(const tinyxml2::XMLText& text) override;

private:
    void* context_;
    SAXDelegator* delegator_;
};

}  // namespace vm
