/*
 * Implements the engine's file and folder operations with the Win32 wide-character API. Callers
 * pass UTF-8 paths with "/" or "\" separators; each path is widened before the call, and paths
 * handed back are narrowed and given forward slashes. A failed Win32 call is turned into an errno
 * value by errnoFor, and boolean operations return false with errno set, so callers read the
 * reason the same way on every system. status is the shared probe: makeFolder, makeFolders and
 * absolutePath judge their outcome by it.
 */
#include "engine/platform/FileSystem.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <knownfolders.h>
#include <shlobj.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "engine/platform/WideText.h"

namespace vm::os {

namespace {

// errno for the last Win32 error, so callers can say why on both systems.
int errnoFor(DWORD error) {
    // Codes not listed fall to EIO, so failWith always leaves some errno set.
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_PATHNAME:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
        return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_DIR_NOT_EMPTY:
        return ENOTEMPTY;
    default:
        return EIO;
    }
}

// Returns false so it can end an "||" chain: "call() || failWith(GetLastError())" gives true on
// success and false with errno set on failure.
bool failWith(DWORD error) {
    errno = errnoFor(error);
    return false;
}

// Windows hands out "\"; the rest of the program splits paths at "/".
std::string withSlashes(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

std::wstring withBackslashes(const std::string& path) {
    // Used by makeFolders, whose shell call needs a full path with "\" separators.
    std::wstring wide = widen(path);
    for (wchar_t& c : wide)
        if (c == L'/') c = L'\\';
    return wide;
}

std::string knownFolder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    std::string folder;
    // The shell allocates path, and it must be freed with CoTaskMemFree whether or not the lookup
    // succeeded.
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path)) && path) folder = withSlashes(narrow(path));
    CoTaskMemFree(path);
    while (folder.size() > 3 && folder.back() == '/') folder.pop_back();
    // The loop above drops trailing slashes but keeps at least three characters, so a drive root
    // such as "C:/" keeps its slash; an empty result means the lookup failed.
    return folder;
}

}  // namespace

Status status(const std::string& path, Links links) {
    Status s;
    WIN32_FILE_ATTRIBUTE_DATA info;
    // An empty path counts as missing without calling the API.
    if (path.empty() || !GetFileAttributesExW(widen(path).c_str(), GetFileExInfoStandard, &info)) {
        const int error = path.empty() ? ENOENT : errnoFor(GetLastError());
        // A missing path is not an error here: only other failures, such as access denied, reach
        // s.error.
        s.error = error == ENOENT ? 0 : error;
        return s;
    }
    // Reparse points cover symbolic links and junctions.
    const bool link = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (link && links == Links::Keep) {
        s.kind = Kind::Other;
    } else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        s.kind = Kind::Folder;
    } else if (info.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) {
        s.kind = Kind::Other;
    } else {
        s.kind = Kind::File;
        // The size joins the high and low 32-bit halves: high 1 and low 0 give 4294967296. Only
        // files get a size.
        s.size = (uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    }
    // A link's own attributes say nothing of what it leads to: ask its target.
    if (link && links == Links::Follow) {
        // Access 0 opens the path without read or write rights, and FILE_FLAG_BACKUP_SEMANTICS is
        // needed to open a folder. Because FILE_FLAG_OPEN_REPARSE_POINT is not passed, the handle
        // is opened on the link's target.
        HANDLE h = CreateFileW(widen(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        // A link whose target cannot be opened gives a default Status, which is read as a missing
        // path.
        if (h == INVALID_HANDLE_VALUE) return Status{};
        BY_HANDLE_FILE_INFORMATION target;
        // If this query fails, the kind and size taken from the link's own attributes stay.
        if (GetFileInformationByHandle(h, &target)) {
            s.kind = (target.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? Kind::Folder : Kind::File;
            s.size = s.kind == Kind::File ? (uint64_t(target.nFileSizeHigh) << 32) | target.nFileSizeLow : 0;
        }
        CloseHandle(h);
    }
    return s;
}

// The "N" mode letter is a Microsoft C runtime extension: "rb" becomes "rbN".
FILE* open(const std::string& path, const char* mode) {
    // "N": not inherited by programs this process starts.
    return _wfopen(widen(path).c_str(), widen(std::string(mode) + "N").c_str());
}

FILE* createNew(const std::string& path) {
    // _O_EXCL makes the call fail if the file already exists, so only one caller can create it;
    // _S_IWRITE leaves the new file writable.
    const int fd = _wopen(widen(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                          _S_IREAD | _S_IWRITE);
    if (fd < 0) return nullptr;
    FILE* file = _fdopen(fd, "wb");
    // If the descriptor cannot be wrapped, it is closed and the empty file just created is
    // removed. errno is saved first because _close and _wremove may overwrite it.
    if (!file) {
        const int error = errno;
        _close(fd);
        _wremove(widen(path).c_str());
        errno = error;
    }
    return file;
}

bool flushToDisk(FILE* file) {
    // fflush moves the C library's buffer into the system first; only after that does
    // FlushFileBuffers force the system's cache to the disk.
    if (std::fflush(file) != 0) return false;
    HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    return h != INVALID_HANDLE_VALUE && (FlushFileBuffers(h) || failWith(GetLastError()));
}


// MOVEFILE_REPLACE_EXISTING overwrites "to" if it already exists.
bool replace(const std::string& from, const std::string& to) {
    // Write-through: the call returns once the rename is on the disk.
    return MoveFileExW(widen(from).c_str(), widen(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ||
           failWith(GetLastError());
}

bool removeFile(const std::string& path) { return DeleteFileW(widen(path).c_str()) || failWith(GetLastError()); }

bool makeFolder(const std::string& path) {
    if (CreateDirectoryW(widen(path).c_str(), nullptr)) return true;
    const DWORD error = GetLastError();
    // A folder that is already there counts as success. Anything else, a file at that path
    // included, reports the error from CreateDirectoryW: ERROR_ALREADY_EXISTS becomes EEXIST.
    return status(path).kind == Kind::Folder || failWith(error);
}

bool makeFolders(const std::string& path) {
    // An empty path fails without setting errno.
    if (path.empty()) return false;
    // The shell makes the missing parents; it wants a full path in "\" form.
    std::wstring full = withBackslashes(isAbsolute(path) ? path : absolutePath(path));
    while (full.size() > 3 && full.back() == L'\\') full.pop_back();
    // The result is not trusted on its own, because a path that already exists also returns an
    // error code. Success is judged by status instead, and the code is used only to set errno.
    const int result = SHCreateDirectoryExW(nullptr, full.c_str(), nullptr);
    if (status(path).kind == Kind::Folder) return true;
    return failWith(DWORD(result));
}

bool listFolder(const std::string& folder, std::vector<std::string>& names) {
    names.clear();
    // An empty folder lists the current folder.
    std::string pattern = folder.empty() ? std::string(".") : folder;
    // A separator and then "*" are added, so the pattern matches every entry in the folder.
    if (pattern.back() != '/' && pattern.back() != '\\') pattern += '/';
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW(widen(pattern + "*").c_str(), &entry);
    // On failure, names stays empty.
    if (find == INVALID_HANDLE_VALUE) return failWith(GetLastError());
    do {
        const std::string name = narrow(entry.cFileName);
        // No order is imposed on the names: they come in the order FindNextFileW returns them.
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    return true;
}

bool isAbsolute(const std::string& path) {
    auto separator = [](char c) { return c == '/' || c == '\\'; };
    // The drive form needs a letter, a colon and a separator: "C:/x" is absolute, while "C:x"
    // (relative to that drive) is not. "/x" is not absolute either.
    const bool drive = path.size() > 2 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
                       path[1] == ':' && separator(path[2]);
    // Two leading separators mark a share path such as "//server/share".
    const bool share = path.size() > 2 && separator(path[0]) && separator(path[1]);
    return drive || share;
}

std::string absolutePath(const std::string& path) {
    if (path.empty()) return std::string();
    const std::wstring wide = widen(path);
    // The first call, with an empty buffer, returns the length needed including the terminator;
    // the second call fills the buffer.
    DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (size == 0) return std::string();
    std::wstring full(size, L'\0');
    size = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
    // A result at least as large as the buffer means the required length changed between the two
    // calls.
    if (size == 0 || size >= full.size()) return std::string();
    full.resize(size);
    const std::string result = withSlashes(narrow(full));
    // Paths that do not exist give an empty string.
    return status(result).kind == Kind::Missing ? std::string() : result;
}

std::string currentFolder() {
    // Same two-call sizing as absolutePath: first the length with its terminator, then the text.
    DWORD size = GetCurrentDirectoryW(0, nullptr);
    if (size == 0) return std::string();
    std::wstring folder(size, L'\0');
    size = GetCurrentDirectoryW(size, folder.data());
    if (size == 0 || size >= folder.size()) return std::string();
    folder.resize(size);
    return withSlashes(narrow(folder));
}

std::string executablePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        // GetModuleFileNameW truncates, and returns the buffer size, when the buffer is too small,
        // so n equal to the size means retry with a larger buffer.
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (n == 0) return std::string();
        if (n < path.size()) {
            path.resize(n);
            return withSlashes(narrow(path));
        }
        // The buffer doubles 260, 520, … 33280. If even the 33280-character call is truncated, it
        // is over the 32768 limit and an empty string is returned.
        if (path.size() > 32768) return std::string();
        path.resize(path.size() * 2);
    }
}

// Data and configuration both resolve to the same local application data folder.
std::string userDataFolder() { return knownFolder(FOLDERID_LocalAppData); }

std::string userConfigFolder() { return knownFolder(FOLDERID_LocalAppData); }

}  // namespace vm::os
