#pragma once

namespace vm {

// Receives the events of an XML walk (see SaxReader): element starts with
// their attributes, element ends, and text. The property-list builder and the
// TMX reader implement it.
class SAXDelegator {
public:
    virtual ~SAXDelegator() = default;
    // attributes holds name, value, name, value, ... in document order and
    // ends with a null entry. ctx is the SaxReader doing the walk.
    virtual void startElement(void* ctx, const char* name, const char** attributes) = 0;
    virtual void endElement(void* ctx, const char* name) = 0;
    // text is not terminated at length; length is in bytes.
    virtual void textHandler(void* ctx, const char* text, int length) = 0;
};

}  // namespace vm
