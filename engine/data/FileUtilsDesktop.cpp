#include "engine/data/FileUtilsDesktop.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace vm {

namespace {

bool isFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

bool FileUtilsDesktop::init() {
    std::vector<char> buffer(256);
    bool known = true;
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE || buffer.size() > (1u << 20)) {
            known = false;
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    // Without a current directory the root stays empty and names are opened
    // relative to wherever the process is.
    resourceRoot_ = known ? std::string(buffer.data()) : std::string();
    if (!resourceRoot_.empty() && resourceRoot_.back() != '/') resourceRoot_ += '/';
    searchRoots_.push_back(resourceRoot_);
    subfolderOrder_.emplace_back();
    return true;
}

bool FileUtilsDesktop::fileExists(const std::string& path) {
    if (path.empty()) return false;
    const std::string full = isAbsolute(path) ? path : resourceRoot_ + path;
    struct stat info {};
    return stat(full.c_str(), &info) == 0;
}

std::string FileUtilsDesktop::writableFolder() { return writableFolderFor(executablePath(), userDataHome()); }

std::string FileUtilsDesktop::writableFolderFor(const std::string& exePath, const std::string& dataHome) {
    const size_t slash = exePath.rfind('/');
    if (slash == std::string::npos) return std::string();
    const std::string exeFolder = exePath.substr(0, slash + 1);
    if (dataHome.empty()) return exeFolder;

    // The extension is cut from the executable's own name only; a dot in a
    // folder name (".local") must not shorten the path.
    std::string exeName = exePath.substr(slash + 1);
    const size_t dot = exeName.rfind('.');
    if (dot != std::string::npos && dot > 0) exeName.erase(dot);
    if (exeName.empty()) return exeFolder;

    std::string folder = dataHome;
    if (folder.back() != '/') folder += '/';
    folder += exeName + "/";
    return makeFolders(folder) ? folder : exeFolder;
}

std::string FileUtilsDesktop::executablePath() {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return std::string();
        if (size_t(n) < buffer.size()) return std::string(buffer.data(), size_t(n));
        if (buffer.size() > (1u << 20)) return std::string();
        buffer.resize(buffer.size() * 2);
    }
}

std::string FileUtilsDesktop::userDataHome() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Relative values are invalid for XDG folders and are ignored.
    if (xdg && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        const passwd* entry = getpwuid(getuid());
        home = entry ? entry->pw_dir : nullptr;
    }
    // Only the game's own folders may be made, under a home that exists.
    if (!home || home[0] != '/' || !isFolder(home)) return std::string();
    std::string folder = home;
    if (folder.back() != '/') folder += '/';
    return folder + ".local/share";
}

bool FileUtilsDesktop::makeFolders(const std::string& path) {
    if (path.empty()) return false;
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string prefix = path.substr(0, slash);
        if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    if (path.back() != '/' && mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    return isFolder(path);
}

}  // namespace vm
