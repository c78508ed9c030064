#include "engine/data/UserDefault.h"

#include <tinyxml2.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/data/AtomicFile.h"
#include "engine/data/FileUtils.h"
#include "engine/data/LoadError.h"
#include "engine/platform/FileSystem.h"

namespace vm {

namespace {

UserDefault* sharedInstance = nullptr;
constexpr const char* kRootName = "userDefaultRoot";

enum class SaveFile { Missing, Readable, Unusable };

// Only a save that is truly absent may be created. Anything else that cannot
// be opened (no permission, an I/O error, a folder or a broken link in its
// place) holds or hides the player's progress and must not be written over.
SaveFile inspectSaveFile(const std::string& path, std::string& why) {
    const os::Status entry = os::status(path, os::Links::Keep);
    if (entry.kind == os::Kind::Missing) {
        if (entry.error == 0) return SaveFile::Missing;
        why = os::errorText(entry.error);
        return SaveFile::Unusable;
    }
    FILE* file = os::open(path, "rb");
    if (!file) {
        why = os::errorText(errno);
        return SaveFile::Unusable;
    }
    std::fclose(file);
    if (os::status(path).kind != os::Kind::File) {
        why = "not a regular file";
        return SaveFile::Unusable;
    }
    return SaveFile::Readable;
}

void startDocument(tinyxml2::XMLDocument& document) {
    document.Clear();
    document.InsertEndChild(document.NewDeclaration("xml version=\"1.0\" encoding=\"UTF-8\""));
    document.InsertEndChild(document.NewElement(kRootName));
}

std::string printDocument(const tinyxml2::XMLDocument& document) {
    tinyxml2::XMLPrinter printer;
    document.Print(&printer);
    return std::string(printer.CStr(), size_t(printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0));
}

// Loads the file into document and returns its root element, or null when
// the file is empty or damaged. readFailed tells a file that could not be
// read at all.
tinyxml2::XMLElement* loadRoot(tinyxml2::XMLDocument& document, const std::string& path, bool& readFailed) {
    size_t size = 0;
    unsigned char* bytes = FileUtils::shared()->readFile(path, "rb", &size);
    readFailed = !bytes;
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

const char* elementText(const tinyxml2::XMLElement* element) {
    const tinyxml2::XMLNode* first = element ? element->FirstChild() : nullptr;
    return first && first->ToText() ? first->Value() : nullptr;
}

void setElementText(tinyxml2::XMLElement* element, const char* text) {
    tinyxml2::XMLNode* first = element->FirstChild();
    if (first && first->ToText() && !first->NextSibling()) {
        first->SetValue(text);
    } else {
        element->DeleteChildren();
        element->InsertNewText(text);
    }
}

// True when text parses and holds value under key: a damaged file can parse
// into a tree whose printed form no longer reads back.
bool readsBack(const std::string& text, const char* key, const char* value) {
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) return false;
    const char* stored = elementText(findElement(document.FirstChildElement(), key));
    return stored && std::strcmp(stored, value) == 0;
}

// A clean document holding the entries of oldRoot that are plain key-text
// pairs, and nothing else of the old file.
void salvage(tinyxml2::XMLDocument& fresh, const tinyxml2::XMLElement* oldRoot) {
    startDocument(fresh);
    tinyxml2::XMLElement* root = fresh.FirstChildElement();
    if (!oldRoot) return;
    for (const tinyxml2::XMLElement* e = oldRoot->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const char* text = elementText(e);
        if (!text || !UserDefault::isValidKey(e->Value()) || findElement(root, e->Value())) continue;
        root->InsertNewChildElement(e->Value())->InsertNewText(text);
    }
}

}  // namespace

UserDefault* UserDefault::shared() {
    if (!sharedInstance) sharedInstance = new UserDefault();
    sharedInstance->usable();
    return sharedInstance;
}

bool UserDefault::usable() {
    if (filePath().empty()) return false;
    std::string why;
    switch (inspectSaveFile(path_, why)) {
        case SaveFile::Readable:
            return true;
        case SaveFile::Missing:
            return createFile();
        case SaveFile::Unusable:
            refuse(why);
            return false;
    }
    return false;
}

void UserDefault::refuse(const std::string& why) {
    if (refused_) return;
    refused_ = true;
    reportLoadError(path_, "cannot be read (%s); it is left as it is and nothing is saved to it", why.c_str());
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
    const std::string text = printDocument(document);
    return replaceFileContents(path_, text.data(), text.size());
}

int32_t UserDefault::intFor(const char* key, int32_t defaultValue) {
    if (!isValidKey(key) || !usable()) return defaultValue;
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    bool readFailed = false;
    const char* text = elementText(findElement(loadRoot(document, path_, readFailed), key));
    if (readFailed) refuse(std::strerror(errno));
    return text ? std::atoi(text) : defaultValue;
}

bool UserDefault::storeInt(const char* key, int32_t value) {
    if (!isValidKey(key) || !usable()) return false;
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);

    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    bool readFailed = false;
    tinyxml2::XMLElement* root = loadRoot(document, path_, readFailed);
    if (readFailed) {
        refuse(std::strerror(errno));
        return false;
    }
    if (!root) {
        // Missing or damaged: start a fresh file rather than drop the value.
        startDocument(document);
        root = document.FirstChildElement();
    }
    tinyxml2::XMLElement* element = findElement(root, key);
    if (!element) element = root->InsertNewChildElement(key);
    setElementText(element, text);
    std::string output = printDocument(document);

    if (!readsBack(output, key, text)) {
        tinyxml2::XMLDocument fresh;
        salvage(fresh, root);
        tinyxml2::XMLElement* kept = findElement(fresh.FirstChildElement(), key);
        if (!kept) kept = fresh.FirstChildElement()->InsertNewChildElement(key);
        setElementText(kept, text);
        output = printDocument(fresh);
        if (!readsBack(output, key, text)) return false;
    }
    return replaceFileContents(path_, output.data(), output.size());
}

}  // namespace vm
