/*
 * Reads an XML document and replays it as SAX events to the delegator. parseFile reads the whole
 * file through FileUtils and passes the bytes to parseBytes. parseBytes first builds a tinyxml2
 * document, then walks it with an XmlSaxHander that forwards to the delegator. Because the walk
 * starts only after a full parse, a malformed document sends no events at all.
 */
#include "engine/data/SaxReader.h"

#include <tinyxml2.h>

#include "engine/data/FileUtils.h"
#include "engine/data/XmlSaxHander.h"

namespace vm {

bool SaxReader::init(const char* encoding) {
    (void)encoding;
    return true;
}

bool SaxReader::parseFile(const std::string& name) {
    size_t size = 0;
    unsigned char* bytes = FileUtils::shared()->readFile(name, "rt", &size);
    if (!bytes || size == 0) {
        delete[] bytes;
        // Tells an empty file apart from one that could not be read. The buffer is freed in both
        // cases.
        problem_ = bytes ? "the file is empty" : "cannot be read";
        return false;
    }
    const bool result = parseBytes(reinterpret_cast<const char*>(bytes), size);
    delete[] bytes;
    return result;
}

bool SaxReader::parseBytes(const char* bytes, size_t length) {
    problem_.clear();
    if (!delegator_ || !bytes) {
        problem_ = "nothing to parse";
        return false;
    }
    // Whitespace is kept so that text content reaches the delegator as written.
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.Parse(bytes, length) != tinyxml2::XML_SUCCESS) {
        problem_ = std::string("not well-formed XML (") + document.ErrorName() + " at line " +
                   std::to_string(document.ErrorLineNum()) + ")";
        return false;
    }
    // The handler gets both the reader, passed on as ctx, and the delegator.
    XmlSaxHander handler(this, delegator_);
    document.Accept(&handler);
    return true;
}

}  // namespace vm
