#include "engine/data/UserDefault.h"

#include <tinyxml2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/data/AtomicFile.h"
#include "engine/data/FileUtils.h"

namespace vm {

namespace {

UserDefault* sharedInstance = nullptr;
constexpr const char* kRootName = "userDefaultRoot";

bool fileReadable(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    std::fclose(file);
    return true;
}

void startDocument(tinyxml2::XMLDocument& document) {
    document.Clear();
    document.InsertEndChild(document.NewDeclaration("xml version=\"1.0\" encoding=\"UTF-8\""));
    document.InsertEndChild(document.NewElement(kRootName));
}

bool saveDocument(const tinyxml2::XMLDocument& document, const std::string& path) {
    tinyxml2::XMLPrinter printer;
    document.Print(&printer);
    const int length = printer.CStrSize() - 1;  // without the terminator
    return length > 0 && replaceFileContents(path, printer.CStr(), size_t(length));
}

// Loads the file into document and returns its root element, or null when
// the file is missing, empty or damaged.
tinyxml2::XMLElement* loadRoot(tinyxml2::XMLDocument& document, const std::string& path) {
    size_t size = 0;
    unsigned char* bytes = FileUtils::shared()->readFile(path, "rb", &size);
    if (!bytes) return nullptr;
    document.Parse(reinterpret_cast<const char*>(bytes), size);
    delete[] bytes;
    if (document.Error()) return nullptr;
    return document.FirstChildElement();
}

tinyxml2::XMLElement* findElement(tinyxml2::XMLElement* root, const char* key) {
    if (!root) return nullptr;
    for (tinyxml2::XMLElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (std::strcmp(e->Value(), key) == 0) return e;
    }
    return nullptr;
}

}  // namespace

UserDefault* UserDefault::shared() {
    if (!sharedInstance) sharedInstance = new UserDefault();
    if (!fileReadable(sharedInstance->filePath())) sharedInstance->createFile();
    return sharedInstance;
}

void UserDefault::destroyShared() {
    delete sharedInstance;
    sharedInstance = nullptr;
}

const std::string& UserDefault::filePath() {
    if (path_.empty()) {
        const std::string folder = FileUtils::shared()->writableFolder();
        if (!folder.empty()) path_ = folder + "UserDefault.xml";
    }
    return path_;
}

bool UserDefault::isValidKey(const char* key) {
    if (!key || !*key) return false;
    // XML names: a letter, "_" or ":" (or any byte of a UTF-8 sequence)
    // first, then also digits, "-" and ".". Anything else would make the
    // save file unreadable.
    auto nameStart = [](unsigned char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
    };
    auto nameChar = [&](unsigned char c) {
        return nameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
    };
    if (!nameStart(static_cast<unsigned char>(key[0]))) return false;
    for (const char* p = key + 1; *p; ++p) {
        if (!nameChar(static_cast<unsigned char>(*p))) return false;
    }
    return true;
}

bool UserDefault::createFile() {
    if (filePath().empty()) return false;
    tinyxml2::XMLDocument document;
    startDocument(document);
    return saveDocument(document, path_);
}

int32_t UserDefault::intFor(const char* key, int32_t defaultValue) {
    if (!isValidKey(key) || filePath().empty()) return defaultValue;
    if (!fileReadable(path_)) createFile();
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    const tinyxml2::XMLElement* element = findElement(loadRoot(document, path_), key);
    if (!element) return defaultValue;
    const tinyxml2::XMLNode* first = element->FirstChild();
    if (!first || !first->ToText()) return defaultValue;
    return std::atoi(first->Value());
}

bool UserDefault::storeInt(const char* key, int32_t value) {
    if (!isValidKey(key) || filePath().empty()) return false;
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);

    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    tinyxml2::XMLElement* root = loadRoot(document, path_);
    if (!root) {
        // Missing or damaged: start a fresh file rather than drop the value.
        startDocument(document);
        root = document.FirstChildElement();
    }
    tinyxml2::XMLElement* element = findElement(root, key);
    if (!element) element = root->InsertNewChildElement(key);
    tinyxml2::XMLNode* first = element->FirstChild();
    if (first && first->ToText() && !first->NextSibling()) {
        first->SetValue(text);
    } else {
        element->DeleteChildren();
        element->InsertNewText(text);
    }
    return saveDocument(document, path_);
}

}  // namespace vm
