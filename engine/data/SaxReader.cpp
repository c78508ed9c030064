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
    if (!bytes) return false;
    if (size == 0) {
        delete[] bytes;
        return false;
    }
    const bool result = parseBytes(reinterpret_cast<const char*>(bytes), size);
    delete[] bytes;
    return result;
}

bool SaxReader::parseBytes(const char* bytes, size_t length) {
    if (!delegator_ || !bytes) return false;
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    document.Parse(bytes, length);
    XmlSaxHander handler(this, delegator_);
    document.Accept(&handler);
    return true;
}

}  // namespace vm
