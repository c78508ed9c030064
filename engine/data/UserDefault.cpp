/*
 * Implements the UserDefault store on tinyxml2. Every read and store runs load(), which first
 * calls usable() to find the folder and classify the save file, creating the file only when it is
 * truly absent. load() then parses the file and passes damaged content to setAside(). storeInt()
 * edits the parsed tree, checks that the printed text reads back, falls back to salvage() when it
 * does not, and writes the result with replaceFileContents(). refuse() and failStore() set
 * problem_ and, through the refused_ and toldUnsaved_ flags, notify at most once per instance.
 */
#include "engine/data/UserDefault.h"

#include <tinyxml2.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/data/AtomicFile.h"
#include "engine/data/FileUtils.h"
#include "engine/platform/FileSystem.h"

namespace vm {

namespace {

// Made by shared() and deleted only by destroyShared().
UserDefault* sharedInstance = nullptr;
constexpr const char* kRootName = "userDefaultRoot";

enum class SaveFile { Missing, Readable, Unusable };

// Only a save that is truly absent may be created. Anything else that cannot
// be opened (no permission, an I/O error, a folder or a broken link in its
// place) holds or hides the player's progress and must not be written over.
SaveFile inspectSaveFile(const std::string& path, std::string& why) {
    // Links::Keep looks at the entry itself, so a dangling link counts as present and is caught by
    // the second status, which follows it. Missing together with an error means the status call
    // itself failed.
    const os::Status entry = os::status(path, os::Links::Keep);
    if (entry.kind == os::Kind::Missing) {
        if (entry.error == 0) return SaveFile::Missing;
        why = os::errorText(entry.error);
        return SaveFile::Unusable;
    }
    // Asked before opening: opening a pipe would wait for a writer.
    const os::Status target = os::status(path);
    if (target.kind != os::Kind::File) {
        why = target.kind == os::Kind::Missing && target.error ? os::errorText(target.error) : "not a regular file";
        return SaveFile::Unusable;
    }
    // Opened only to prove it can be read, then closed at once.
    FILE* file = os::open(path, "rb");
    if (!file) {
        why = os::errorText(errno);
        return SaveFile::Unusable;
    }
    std::fclose(file);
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
    // CStrSize() counts the terminating NUL, so one byte is taken off; an empty printer gives an
    // empty string.
    return std::string(printer.CStr(), size_t(printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0));
}

// A file holding only whitespace reads as empty instead of damaged.
bool isBlankText(const unsigned char* bytes, size_t size) {
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] != ' ' && bytes[i] != '\t' && bytes[i] != '\r' && bytes[i] != '\n') return false;
    return true;
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    // Keeps the trailing slash: "saves/UserDefault.xml" gives "saves/", and a path with no slash
    // gives an empty folder.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Why folder could not be made: the nearest part of it that is there but
// is no folder, or the system's error.
std::string whyNoFolder(std::string folder, int error) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // Walks up from the folder through its parents. If "/a/b" is a file while "/a/b/c/" is being
    // made, the answer is "/a/b is not a folder". Reaching an existing folder, or the top, falls
    // back to the error passed in.
    for (std::string part = folder; !part.empty();) {
        const os::Status entry = os::status(part);
        if (entry.kind == os::Kind::Folder) break;
        if (entry.kind != os::Kind::Missing) return part + " is not a folder";
        if (entry.error != 0) return os::errorText(entry.error);
        const size_t slash = part.rfind('/');
        part = slash == std::string::npos || slash == 0 ? std::string() : part.substr(0, slash);
    }
    return os::errorText(error);
}

UserDefault::Notifier& notifier() {
    // A function-local static, so it exists before any setNotifier() call.
    static UserDefault::Notifier n;
    return n;
}

void notify(const std::string& message) {
    if (notifier()) {
        // Called through a copy, so a notifier that calls setNotifier() does not destroy the
        // function while it is running.
        UserDefault::Notifier n = notifier();
        n(message);
    } else {
        std::fprintf(stderr, "%s\n", message.c_str());
    }
}

tinyxml2::XMLElement* findElement(tinyxml2::XMLElement* root, const char* key) {
    if (!root) return nullptr;
    // Linear search of root's direct children; the first exact name match wins.
    for (tinyxml2::XMLElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (std::strcmp(e->Value(), key) == 0) return e;
    }
    return nullptr;
}

const char* elementText(const tinyxml2::XMLElement* element) {
    const tinyxml2::XMLNode* first = element ? element->FirstChild() : nullptr;
    // Only a text node in first place counts. An element whose first child is a comment or another
    // element gives null.
    return first && first->ToText() ? first->Value() : nullptr;
}

void setElementText(tinyxml2::XMLElement* element, const char* text) {
    tinyxml2::XMLNode* first = element->FirstChild();
    // A lone text node is rewritten in place. Anything else under the element is dropped in favour
    // of the new text.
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
    // Parsed with the same options load() uses, so the check sees what the next read would see.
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
    // Skips entries without text, names that isValidKey rejects, and later duplicates of a key.
    // Attributes and nested content are not carried over.
    for (const tinyxml2::XMLElement* e = oldRoot->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const char* text = elementText(e);
        if (!text || !UserDefault::isValidKey(e->Value()) || findElement(root, e->Value())) continue;
        root->InsertNewChildElement(e->Value())->InsertNewText(text);
    }
}

}  // namespace

UserDefault* UserDefault::shared() {
    // usable() runs on every call, so it recreates the file if it has gone and refreshes problem_.
    // Its result is left for later reads and stores to act on.
    if (!sharedInstance) sharedInstance = new UserDefault();
    sharedInstance->usable();
    return sharedInstance;
}

void UserDefault::setNotifier(Notifier n) { notifier() = std::move(n); }

bool UserDefault::usable() {
    if (filePath().empty()) {
        problem_ = "no folder for saved games is known (no home folder)";
        return false;
    }
    // The folder may have gone since the start, or could not be made then.
    const std::string folder = folderOf(path_);
    // The errno left by makeFolders is passed to whyNoFolder, which names a blocking entry when it
    // finds one.
    if (os::status(folder).kind != os::Kind::Folder && !os::makeFolders(folder)) {
        problem_ = "its folder cannot be made: " + whyNoFolder(folder, errno);
        return false;
    }
    std::string why;
    switch (inspectSaveFile(path_, why)) {
        case SaveFile::Readable:
            return true;
        case SaveFile::Missing:
            // A failed create leaves the system error in problem_.
            if (createFile()) return true;
            problem_ = os::errorText(errno);
            return false;
        case SaveFile::Unusable:
            refuse(why);
            return false;
    }
    return false;
}

void UserDefault::refuse(const std::string& why) {
    problem_ = "it cannot be read: " + why;
    // problem_ is updated on every refusal, but the player is told only of the first.
    if (refused_) return;
    refused_ = true;
    // Saying nothing will be saved covers the stores that fail after this.
    toldUnsaved_ = true;
    notify(path_ + ": cannot be read (" + why + "); it is left as it is and nothing is saved to it");
}

// Tells the player once per instance, and not at all once refuse() has already said that nothing
// is saved.
void UserDefault::failStore(const std::string& why) {
    problem_ = why;
    if (toldUnsaved_) return;
    toldUnsaved_ = true;
    notify((path_.empty() ? std::string("The game") : path_) + ": cannot be saved (" + why +
           "); what is reached in this run is not kept");
}

bool UserDefault::setAside(const std::string& why) {
    for (int n = 1; n <= kMaxDamagedCopies; ++n) {
        // Names are tried in turn: UserDefault.xml.damaged, then .damaged-2, up to .damaged-99.
        const std::string copy = path_ + ".damaged" + (n > 1 ? "-" + std::to_string(n) : std::string());
        // Claiming the name first means an earlier copy is never replaced.
        FILE* claim = os::createNew(copy);
        if (!claim) {
            // A taken name moves the search on; any other failure ends it.
            if (errno == EEXIST) continue;
            refuse("damaged (" + why + ") and it cannot be set aside as " + copy + ": " + os::errorText(errno));
            return false;
        }
        std::fclose(claim);
        // The save is moved onto the empty placeholder just claimed. If that fails, the
        // placeholder is removed so that the name is free again.
        if (!os::replace(path_, copy)) {
            const int error = errno;
            os::removeFile(copy);
            refuse("damaged (" + why + ") and it cannot be set aside as " + copy + ": " + os::errorText(error));
            return false;
        }
        notify(path_ + ": the saved game was damaged (" + why + ") and is kept as " + copy +
               "; a new save is started");
        return true;
    }
    refuse("damaged (" + why + "), and " + std::to_string(kMaxDamagedCopies) +
           " damaged copies are already set aside beside it");
    return false;
}

bool UserDefault::load(tinyxml2::XMLDocument& document, tinyxml2::XMLElement*& root) {
    root = nullptr;
    if (!usable()) return false;
    std::string damage;
    // Size is checked before reading, so an oversized file is never read into memory; kMaxFileSize
    // >> 20 prints as 1.
    if (os::status(path_).size > kMaxFileSize) {
        damage = "larger than " + std::to_string(kMaxFileSize >> 20) + " MiB";
    } else {
        size_t size = 0;
        unsigned char* bytes = FileUtils::shared()->readFile(path_, "rb", &size);
        if (!bytes) {
            // A failed read after usable() succeeded is treated as an unreadable file, so the file
            // is left as it is.
            refuse(std::strerror(errno));
            return false;
        }
        // A blank file leaves root null and damage empty, so load() returns true with no root.
        if (!isBlankText(bytes, size)) {
            document.Parse(reinterpret_cast<const char*>(bytes), size);
            if (document.Error()) {
                damage = std::string("not readable XML: ") + document.ErrorName();
            } else if (!(root = document.FirstChildElement())) {
                damage = "no root element";
            }
        }
        delete[] bytes;
    }
    if (damage.empty()) return true;
    document.Clear();
    root = nullptr;
    // Once the file is set aside, usable() creates a fresh empty one. True comes back with root
    // null, so callers start a new tree.
    return setAside(damage) && usable();
}

void UserDefault::destroyShared() {
    // A later shared() builds a new instance, so the path is looked up again and the once-only
    // notices can be given again.
    delete sharedInstance;
    sharedInstance = nullptr;
}

const std::string& UserDefault::filePath() {
    if (path_.empty()) {
        // Retried on every call while the writable folder is unknown; once set, path_ stays as it
        // is.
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
    // Example: "MaxLevel" and "level.2" pass, while "2nd", "my key" and "a/b" fail.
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
    // Called only from usable(), when inspectSaveFile found no entry at all.
    return replaceFileContents(path_, text.data(), text.size());
}

int32_t UserDefault::intFor(const char* key, int32_t defaultValue) {
    // An invalid key returns the default without touching the file.
    if (!isValidKey(key)) return defaultValue;
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    tinyxml2::XMLElement* root = nullptr;
    if (!load(document, root)) return defaultValue;
    const char* text = elementText(findElement(root, key));
    // atoi reads a leading number: "12abc" gives 12 and "abc" gives 0.
    return text ? std::atoi(text) : defaultValue;
}

bool UserDefault::storeInt(const char* key, int32_t value) {
    if (!isValidKey(key)) {
        problem_ = "the key is not an XML name";
        return false;
    }
    // 16 bytes hold the longest value, "-2147483648", with its NUL.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);

    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    tinyxml2::XMLElement* root = nullptr;
    if (!load(document, root)) {
        // problem_ already holds the reason load() failed; failStore adds only the one-time
        // notice.
        failStore(problem_);
        return false;
    }
    if (!root) {
        // Empty, or damaged and set aside: start a fresh file.
        startDocument(document);
        root = document.FirstChildElement();
    }
    tinyxml2::XMLElement* element = findElement(root, key);
    if (!element) element = root->InsertNewChildElement(key);
    setElementText(element, text);
    std::string output = printDocument(document);

    // When the edited tree does not read back, it is rebuilt from the pairs salvage() keeps plus
    // this value. Only if that also fails to read back is the store given up.
    if (!readsBack(output, key, text)) {
        tinyxml2::XMLDocument fresh;
        salvage(fresh, root);
        tinyxml2::XMLElement* kept = findElement(fresh.FirstChildElement(), key);
        if (!kept) kept = fresh.FirstChildElement()->InsertNewChildElement(key);
        setElementText(kept, text);
        output = printDocument(fresh);
        if (!readsBack(output, key, text)) {
            failStore("the value would not read back");
            return false;
        }
    }
    if (replaceFileContents(path_, output.data(), output.size())) return true;
    // errno here is the one the failed write left.
    failStore(os::errorText(errno));
    return false;
}

}  // namespace vm
