#include "engine/data/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <random>
#include <vector>

#include "engine/platform/FileSystem.h"

namespace vm {

namespace {

// Six letters or digits after the name: the temporary files of one path.
constexpr const char* kTemporaryInfix = ".tmp-";
constexpr size_t kTemporarySuffixLength = 6;
constexpr const char kSuffixLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool isTemporaryName(const std::string& entry, const std::string& prefix) {
    if (entry.size() != prefix.size() + kTemporarySuffixLength || entry.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (size_t i = prefix.size(); i < entry.size(); ++i) {
        const char c = entry[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

// A new temporary file beside path, under a name no other file has.
FILE* createTemporary(const std::string& path, std::string& name) {
    static std::mt19937 pick{std::random_device{}()};
    std::uniform_int_distribution<size_t> letter(0, sizeof kSuffixLetters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = path + kTemporaryInfix;
        for (size_t i = 0; i < kTemporarySuffixLength; ++i) name += kSuffixLetters[letter(pick)];
        if (FILE* file = os::createNew(name)) return file;
        if (errno != EEXIST) return nullptr;
    }
    return nullptr;
}

}  // namespace

void removeLeftoverTemporaries(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + kTemporaryInfix;
    std::vector<std::string> names;
    if (!os::listFolder(folder, names)) return;
    for (const std::string& name : names) {
        if (isTemporaryName(name, prefix)) os::removeFile(folder + name);
    }
}

bool replaceFileContents(const std::string& path, const void* data, size_t size) {
    if (path.empty() || path.back() == '/' || (!data && size > 0)) return false;

    // A save cut short by a crash or a kill leaves its temporary file; the
    // next save clears them so they cannot pile up.
    removeLeftoverTemporaries(path);
    std::string name;
    FILE* file = createTemporary(path, name);
    if (!file) return false;
    bool ok = size == 0 || std::fwrite(data, 1, size, file) == size;
    ok = ok && os::flushToDisk(file);
    ok = std::fclose(file) == 0 && ok;
    ok = ok && os::replace(name, path);
    if (!ok) {
        // The caller tells the player why the save failed.
        const int error = errno;
        os::removeFile(name);
        errno = error;
    }
    return ok;
}

}  // namespace vm
