/*
 * Splits folder and then name into components on a shared stack, folding "." and "..", then
 * rejoins them with "/". isContainedPath reuses the join with an empty folder.
 */
#include "engine/data/ContainedPath.h"

#include <vector>

namespace vm {

namespace {

bool appendComponents(const std::string& path, std::vector<std::string>& parts) {
    size_t start = 0;
    while (start < path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        std::string part = path.substr(start, slash - start);
        // A ".." with nothing left to pop would climb above the top folder, so the whole join
        // fails. "a/../../b" fails, and "a/../b" gives "b".
        if (part == "..") {
            if (parts.empty()) return false;
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = slash + 1;
    }
    return true;
}

}  // namespace

bool joinContainedPath(const std::string& folder, const std::string& name, std::string& joined) {
    // Absolute paths are refused here because appendComponents drops empty parts and would
    // otherwise turn "/etc" into "etc".
    if (name.empty() || name[0] == '/' || (!folder.empty() && folder[0] == '/')) return false;
    for (const std::string* text : {&folder, &name}) {
        if (text->find('\\') != std::string::npos || text->find('\0') != std::string::npos) return false;
    }
    // A name ending in "/", "." or ".." names a folder, not a file.
    size_t lastSlash = name.rfind('/');
    std::string last = lastSlash == std::string::npos ? name : name.substr(lastSlash + 1);
    if (last.empty() || last == "." || last == "..") return false;
    std::vector<std::string> parts;
    if (!appendComponents(folder, parts) || !appendComponents(name, parts)) return false;
    joined.clear();
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) joined += '/';
        joined += parts[i];
    }
    return true;
}

bool isContainedPath(const std::string& name) {
    std::string joined;
    // With an empty folder, any ".." in name that climbs above name's own starting folder fails.
    return joinContainedPath("", name, joined);
}

}  // namespace vm
