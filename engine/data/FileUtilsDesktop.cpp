#include "engine/data/FileUtilsDesktop.h"

#include "engine/platform/FileSystem.h"

namespace vm {

bool FileUtilsDesktop::init() {
    // Without a current directory the root stays empty and names are opened
    // relative to wherever the process is.
    resourceRoot_ = os::currentFolder();
    if (!resourceRoot_.empty() && resourceRoot_.back() != '/') resourceRoot_ += '/';
    searchRoots_.push_back(resourceRoot_);
    subfolderOrder_.emplace_back();
    return true;
}

bool FileUtilsDesktop::fileExists(const std::string& path) {
    if (path.empty()) return false;
    const std::string full = isAbsolute(path) ? path : resourceRoot_ + path;
    return os::status(full).kind != os::Kind::Missing;
}

std::string FileUtilsDesktop::writableFolder() {
    return writableFolderFor(os::executablePath(), os::userDataFolder());
}

bool FileUtilsDesktop::isAbsolute(const std::string& path) const { return os::isAbsolute(path); }

std::string FileUtilsDesktop::writableFolderFor(const std::string& exePath, const std::string& dataHome) {
    const size_t slash = exePath.rfind('/');
    if (slash == std::string::npos || dataHome.empty()) return std::string();

    // The extension is cut from the executable's own name only; a dot in a
    // folder name (".local") must not shorten the path.
    std::string exeName = exePath.substr(slash + 1);
    const size_t dot = exeName.rfind('.');
    if (dot != std::string::npos && dot > 0) exeName.erase(dot);
    if (exeName.empty()) return std::string();

    std::string folder = dataHome;
    if (folder.back() != '/') folder += '/';
    folder += exeName + "/";
    os::makeFolders(folder);
    return folder;
}

}  // namespace vm
