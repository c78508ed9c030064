#pragma once

#include <cstddef>
#include <string>

namespace vm {

class SAXDelegator;

// Reads an XML document with tinyxml2 and replays it to a SAXDelegator as
// element starts, ends and text, in document order. Keeps a pointer to the
// delegator, which must outlive the parse.
//
//   SaxReader reader;
//   reader.init("UTF-8");
//   reader.setDelegator(&maker);
//   if (!reader.parseFile("chars.plist")) report(reader.problem());
class SaxReader {
public:
    // Any encoding name is accepted; documents are read as UTF-8.
    bool init(const char* encoding);
    void setDelegator(SAXDelegator* delegator) { delegator_ = delegator; }

    // Reads the file in text mode through FileUtils and parses it. False
    // when it cannot be read, is empty or is not well-formed.
    bool parseFile(const std::string& name);
    // Parses exactly length bytes (entities decoded, whitespace kept) and
    // walks the result. A document that is not well-formed yields no events
    // and false; so does a call without a delegator.
    bool parseBytes(const char* bytes, size_t length);

    // Why the last parse failed, in a few words ("not well-formed XML
    // (XML_ERROR_MISMATCHED_ELEMENT at line 3)"); empty after a success.
    const std::string& problem() const { return problem_; }

private:
    SAXDelegator* delegator_ = nullptr;
    std::string problem_;
};

}  // namespace vm
