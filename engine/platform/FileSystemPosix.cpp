/*
 * Implements the os layer with POSIX calls. status wraps stat and lstat; files are opened
 * close-on-exec; durability comes from fsync on the file and, after a rename, on its parent
 * folder. Folders are created mode 0700, one path component at a time. The XDG data and config
 * folders come from the environment, or from a home folder that must already exist.
 */
#include "engine/platform/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace vm::os {

namespace {

Status fromStat(int result, const struct stat& info) {
    Status s;
    if (result != 0) {
        // A missing entry or a non-folder in the path means nothing is there, so error stays 0.
        // For "a/b" where a is a file, ENOTDIR gives Missing with error 0.
        s.error = errno == ENOENT || errno == ENOTDIR ? 0 : errno;
        return s;
    }
    if (S_ISREG(info.st_mode)) {
        s.kind = Kind::File;
        // A negative st_size is clamped to 0.
        s.size = info.st_size > 0 ? uint64_t(info.st_size) : 0;
    } else {
        // Sockets, devices and pipes all count as Other.
        s.kind = S_ISDIR(info.st_mode) ? Kind::Folder : Kind::Other;
    }
    return s;
}

std::string folderOf(const std::string& path) {
    // "save.xml" gives ".", "/x" gives "/", and "/a/b/c" gives "/a/b".
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// An absolute folder from the environment, or empty.
std::string absoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    // Relative values are invalid for XDG folders and are ignored.
    return value && value[0] == '/' ? std::string(value) : std::string();
}

// The user's home folder when it exists, else empty. askSystem: when HOME
// is unset or relative, take the one the user database gives.
std::string homeFolder(bool askSystem) {
    const char* home = std::getenv("HOME");
    if (askSystem && (!home || home[0] != '/')) {
        const passwd* entry = getpwuid(getuid());
        home = entry ? entry->pw_dir : nullptr;
    }
    // Home must be absolute and an existing folder. A relative HOME is never taken.
    if (!home || home[0] != '/' || status(home).kind != Kind::Folder) return std::string();
    std::string folder = home;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

std::string underHome(const char* variable, const char* fallback, bool askSystem) {
    std::string folder = absoluteVariable(variable);
    if (!folder.empty()) return folder;
    // Only the game's own folders may be made, under a home that exists.
    const std::string home = homeFolder(askSystem);
    // A home of "/" would give "//.config", so the prefix is dropped to leave "/.config".
    return home.empty() ? std::string() : (home == "/" ? "" : home) + fallback;
}

}  // namespace

Status status(const std::string& path, Links links) {
    struct stat info {};
    // stat reports the link's target. lstat reports the link itself, so a dangling link still
    // succeeds.
    const int result = links == Links::Follow ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info);
    Status s = fromStat(result, info);
    if (links == Links::Keep && result == 0 && S_ISLNK(info.st_mode)) s.kind = Kind::Other;
    return s;
}

FILE* open(const std::string& path, const char* mode) {
    // "e": close-on-exec, so programs this one starts do not inherit it.
    return std::fopen(path.c_str(), (std::string(mode) + "e").c_str());
}

FILE* createNew(const std::string& path) {
    // O_EXCL makes the existence check and the creation one step. 0666 is further reduced by the
    // umask.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    FILE* file = fdopen(fd, "wb");
    // The empty file just made is removed, and errno is restored because close and unlink may
    // overwrite it.
    if (!file) {
        const int error = errno;
        ::close(fd);
        ::unlink(path.c_str());
        errno = error;
    }
    return file;
}

// fflush must come first so that buffered bytes reach the kernel before fsync. A failed flush
// skips fsync.
bool flushToDisk(FILE* file) { return std::fflush(file) == 0 && fsync(fileno(file)) == 0; }


bool replace(const std::string& from, const std::string& to) {
    // rename replaces an existing target in one step when both paths are on the same filesystem.
    if (std::rename(from.c_str(), to.c_str()) != 0) return false;
    // Makes the rename itself durable; failure here is not worth failing a
    // replacement whose data is already in place.
    const int fd = ::open(folderOf(to).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        ::close(fd);
    }
    return true;
}

bool removeFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool makeFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) == 0) return true;
    const int error = errno;
    // mkdir fails with EEXIST when the folder is already there. That counts as success; for any
    // other outcome the mkdir errno is restored.
    if (status(path).kind == Kind::Folder) return true;
    errno = error;
    return false;
}

bool makeFolders(const std::string& path) {
    if (path.empty()) return false;
    // The search starts at 1 so that a leading "/" is never a prefix. Prefixes ending in "/" come
    // from doubled slashes and are skipped. "/home/u/a" makes "/home", "/home/u", then the full
    // path.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string prefix = path.substr(0, slash);
        if (prefix.back() != '/' && !makeFolder(prefix)) return false;
    }
    return makeFolder(path);
}

bool listFolder(const std::string& folder, std::vector<std::string>& names) {
    names.clear();
    // An empty folder name lists the current directory.
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return false;
    while (const dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    closedir(dir);
    return true;
}

bool isAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

std::string absolutePath(const std::string& path) {
    char resolved[PATH_MAX];
    // realpath fails for a path that does not exist, which yields empty.
    return path.empty() || !realpath(path.c_str(), resolved) ? std::string() : std::string(resolved);
}

std::string currentFolder() {
    std::vector<char> buffer(256);
    // The buffer doubles on ERANGE and gives up once it passes 1 MiB.
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE || buffer.size() > (1u << 20)) return std::string();
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

std::string executablePath() {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return std::string();
        // readlink does not terminate the text, and a result that fills the buffer may be cut
        // short, so the buffer grows and the read is retried.
        if (size_t(n) < buffer.size()) return std::string(buffer.data(), size_t(n));
        if (buffer.size() > (1u << 20)) return std::string();
        buffer.resize(buffer.size() * 2);
    }
}

// Only the data folder falls back to the user database when HOME is unusable. The config folder
// relies on HOME alone.
std::string userDataFolder() { return underHome("XDG_DATA_HOME", "/.local/share", true); }

std::string userConfigFolder() { return underHome("XDG_CONFIG_HOME", "/.config", false); }

}  // namespace vm::os
