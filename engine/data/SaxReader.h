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
//   reader.parseFile("chars.plist");
class SaxReader {
public:
    // Any encoding name is accepted; documents are read as UTF-8.
    bool init(const char* encoding);
    void setDelegator(SAXDelegator* delegator) { delegator_ = delegator; }

    // Reads the file in text mode through FileUtils. False when it cannot be
    // read or is empty.
    bool parseFile(const std::string& name);
    // Parses exactly length bytes (entities decoded, whitespace kept) and
    // walks the result. A document with a syntax error yields no events
    // beyond what was built; the result is false only without a delegator.
    bool parseBytes(const char* bytes, size_t length);

private:
    SAXDelegator* delegator_ = nullptr;
};

}  // namespace vm
