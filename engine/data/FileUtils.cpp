/*
 * Implements the process-wide FileUtils. It creates the FileUtilsDesktop instance lazily, maps
 * short names to existing paths and remembers them, and reads whole files from disk or from ZIP
 * entries. It also forwards property-list reads and writes to DictMaker and writePlist.
 * resolvePath passes a name through aliasFor, then tries candidatePath over every root and
 * sub-folder, caching the first hit in resolvedPaths_. readFile, readDictionary and readArray all
 * resolve names this way, while readZipEntry takes its archive path as given. The setters defined
 * here leave cached paths in place, so forgetResolvedPaths is needed before new roots or
 * sub-folders affect names already resolved.
 */
#include "engine/data/FileUtils.h"

#include <ioapi.h>
#include <unzip.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/data/Compression.h"
#include "engine/data/DictMaker.h"
#include "engine/data/Dictionary.h"
#include "engine/data/FileUtilsDesktop.h"
#include "engine/data/PlistWriter.h"
#include "engine/data/String.h"
#include "engine/platform/FileSystem.h"

namespace vm {

namespace {

FileUtils* sharedInstance = nullptr;
// Kept outside the instance, so it survives destroyShared.
bool popupOnErrorFlag = false;

std::string withTrailingSlash(std::string path) {
    // "data" becomes "data/", "data/" stays, and an empty path becomes "/".
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

// Text mode as the C library of the original platform reads it: every CR LF
// pair becomes LF. Returns the new length.
size_t joinLineEnds(unsigned char* bytes, size_t length) {
    size_t out = 0;
    for (size_t i = 0; i < length; ++i) {
        // Only a CR directly followed by LF is dropped; a lone CR stays. "a\r\nb" (4 bytes)
        // becomes "a\nb" (3). The loop can rewrite in place because out never passes i.
        if (bytes[i] == '\r' && i + 1 < length && bytes[i + 1] == '\n') continue;
        bytes[out++] = bytes[i];
    }
    return out;
}

// minizip opens archives with the narrow fopen, which garbles names outside
// the ANSI code page on Windows; the rest of its file calls are kept.
voidpf ZCALLBACK openArchive(voidpf, const void* path, int mode) {
    // Any mode other than plain read returns null, so minizip can never create or overwrite an
    // archive through this hook.
    const bool readOnly = (mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) == ZLIB_FILEFUNC_MODE_READ;
    return path && readOnly ? os::open(static_cast<const char*>(path), "rb") : nullptr;
}

}  // namespace

FileUtils* FileUtils::shared() {
    if (!sharedInstance) {
        auto* files = new FileUtilsDesktop();
        // A failed init leaves sharedInstance null, so the next call tries again.
        if (!files->init()) {
            delete files;
            return nullptr;
        }
        sharedInstance = files;
    }
    return sharedInstance;
}

void FileUtils::destroyShared() {
    delete sharedInstance;
    sharedInstance = nullptr;
}

uint32_t FileUtils::getClassTypeInfo() const {
    static const uint32_t id = TypeInfo::hashName("FileUtils");
    return id;
}

FileUtils::~FileUtils() { setAliasTable(nullptr); }

void FileUtils::forgetResolvedPaths() { resolvedPaths_.clear(); }

unsigned char* FileUtils::readFile(const std::string& name, const char* mode, size_t* size) {
    // Zeroed first, so every early return reports size 0.
    if (size) *size = 0;
    // Only reading modes: a writing mode would truncate the file.
    if (!size || !mode || mode[0] != 'r' || name.empty()) return nullptr;
    // A 't' anywhere in mode selects text mode.
    const bool textMode = std::strchr(mode, 't') != nullptr;

    const std::string path = resolvePath(name);
    // Only regular files: a directory opens for reading and reports a
    // meaningless size, and opening a pipe would wait for a writer.
    const os::Status info = os::status(path);
    // The bound keeps the file size within size_t before the cast below.
    if (info.kind != os::Kind::File || info.size > SIZE_MAX - 1) return nullptr;
    FILE* file = os::open(path, "rb");
    if (!file) return nullptr;
    const size_t length = static_cast<size_t>(info.size);
    // An empty file still gets a one-byte allocation, so success gives a non-null buffer with size
    // 0.
    auto* buffer = new (std::nothrow) unsigned char[length ? length : 1];
    if (!buffer) {
        std::fclose(file);
        return nullptr;
    }
    // If the file shrank after status, got is smaller than length, and only got is reported.
    size_t got = std::fread(buffer, 1, length, file);
    std::fclose(file);
    if (textMode) got = joinLineEnds(buffer, got);
    *size = got;
    return buffer;
}

unsigned char* FileUtils::readZipEntry(const std::string& archivePath, const std::string& entryName,
                                       size_t* size) {
    if (size) *size = 0;
    if (!size || archivePath.empty() || entryName.empty()) return nullptr;
    zlib_filefunc64_def files;
    fill_fopen64_filefunc(&files);
    // Keeps minizip's stdio callbacks for reading and seeking, and replaces only the open.
    files.zopen64_file = openArchive;
    unzFile zip = unzOpen2_64(archivePath.c_str(), &files);
    if (!zip) return nullptr;

    unsigned char* buffer = nullptr;
    uint64_t length = 0;
    bool ok = false;
    constexpr int kCaseSensitive = 1;
    if (unzLocateFile(zip, entryName.c_str(), kCaseSensitive) == UNZ_OK) {
        unz_file_info64 info{};
        // The declared size is checked against kMaxInflatedSize before anything is allocated.
        if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK &&
            info.uncompressed_size <= kMaxInflatedSize && unzOpenCurrentFile(zip) == UNZ_OK) {
            length = info.uncompressed_size;
            buffer = new (std::nothrow) unsigned char[length ? length : 1];
            if (buffer) {
                uint64_t done = 0;
                while (done < length) {
                    const int got = unzReadCurrentFile(zip, buffer + done, static_cast<unsigned>(length - done));
                    // 0 means the entry ended early and a negative value is an error; either way
                    // done stays short and ok becomes false.
                    if (got <= 0) break;
                    done += unsigned(got);
                }
                // The entry must hold exactly what its header declares; the
                // checksum is verified when the whole entry has been read.
                unsigned char extra;
                ok = done == length && unzReadCurrentFile(zip, &extra, 1) == 0;
            }
            // A failing close discards the data even when every byte arrived.
            if (unzCloseCurrentFile(zip) != UNZ_OK) ok = false;
        }
    }
    unzClose(zip);
    if (!ok) {
        // buffer may be null here; delete[] of null does nothing.
        delete[] buffer;
        return nullptr;
    }
    *size = length;
    return buffer;
}

std::string FileUtils::resolvePath(const std::string& name) {
    // Empty and absolute names are returned as given and never cached.
    if (name.empty() || isAbsolute(name)) return name;
    auto known = resolvedPaths_.find(name);
    // The cache is keyed by the requested name, not its alias, so later alias-table changes do not
    // affect names already resolved.
    if (known != resolvedPaths_.end()) return known->second;

    const std::string wanted = aliasFor(name);
    // Roots form the outer loop. With root "/res/" and sub-folders {"hd/", ""}, "maps/3.tmx" tries
    // "/res/maps/hd/3.tmx" and then "/res/maps/3.tmx".
    for (const std::string& root : searchRoots_) {
        for (const std::string& subfolder : subfolderOrder_) {
            std::string candidate = candidatePath(wanted, subfolder, root);
            if (!candidate.empty()) {
                resolvedPaths_[name] = candidate;
                return candidate;
            }
        }
    }
    // Misses are not cached, so each later call searches again.
    return name;
}

void FileUtils::loadAliasTable(const std::string& name) {
    // readDictionary returns a reference owned here, dropped at the end. setAliasTable retains the
    // inner table, so it outlives plist.
    Dictionary* plist = readDictionary(resolvePath(name));
    if (!plist) return;
    auto* metadata = dynamic_cast<Dictionary*>(plist->find("metadata"));
    // findString never returns null, so a missing version needs no separate check.
    if (metadata && metadata->findString("version")->toInt() == 1) {
        if (auto* filenames = dynamic_cast<Dictionary*>(plist->find("filenames"))) setAliasTable(filenames);
    }
    plist->release();
}

void FileUtils::setAliasTable(Dictionary* table) { assignRetained(aliasTable_, table); }

std::string FileUtils::resolveBeside(const std::string& name, const std::string& relativeFile) {
    const size_t slash = relativeFile.rfind('/');
    // "fonts/a.fnt" gives "fonts/"; a name without "/" gives an empty folder.
    const std::string folder = slash == std::string::npos ? std::string() : relativeFile.substr(0, slash + 1);
    return folder + aliasFor(name);
}

void FileUtils::setSubfolderOrder(const std::vector<std::string>& order) {
    subfolderOrder_.clear();
    bool hasEmpty = false;
    for (const std::string& entry : order) {
        if (entry.empty()) {
            hasEmpty = true;
            subfolderOrder_.push_back(entry);
        } else {
            subfolderOrder_.push_back(withTrailingSlash(entry));
        }
    }
    // The empty entry appended here makes files directly under a folder part be tried last.
    if (!hasEmpty) subfolderOrder_.emplace_back();
}

void FileUtils::addSubfolder(const std::string& folder) { subfolderOrder_.push_back(folder); }

void FileUtils::setSearchRoots(const std::vector<std::string>& roots) {
    searchRoots_.clear();
    bool hasResourceRoot = false;
    for (const std::string& entry : roots) {
        // The trailing slash is added after prefixing, so "gfx" and "gfx/" give the same root.
        std::string root = withTrailingSlash(isAbsolute(entry) ? entry : resourceRoot_ + entry);
        if (root == resourceRoot_) hasResourceRoot = true;
        searchRoots_.push_back(std::move(root));
    }
    // Appended last, so the resource root is searched after every other root.
    if (!hasResourceRoot) searchRoots_.push_back(resourceRoot_);
}

bool FileUtils::isAbsolute(const std::string& path) const { return !path.empty() && path[0] == '/'; }

void FileUtils::setPopupOnError(bool on) { popupOnErrorFlag = on; }

bool FileUtils::popupOnError() const { return popupOnErrorFlag; }

bool FileUtils::init() { return true; }

std::string FileUtils::aliasFor(const std::string& name) {
    if (aliasTable_) {
        auto* alias = dynamic_cast<String*>(aliasTable_->find(name));
        // An empty alias is ignored, and the name is used as it is.
        if (alias && !alias->empty()) return alias->str();
    }
    return name;
}

std::string FileUtils::candidatePath(const std::string& file, const std::string& subfolder,
                                     const std::string& root) {
    const size_t slash = file.rfind('/');
    const std::string folderPart = slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
    const std::string filePart = slash == std::string::npos ? file : file.substr(slash + 1);
    // For "maps/3.tmx", sub-folder "hd/" and root "/res/", the path checked is
    // "/res/maps/hd/3.tmx".
    return existingPathIn(root + folderPart + subfolder, filePart);
}

std::string FileUtils::existingPathIn(const std::string& folder, const std::string& file) {
    std::string path = folder + file;
    return fileExists(path) ? path : std::string();
}

Dictionary* FileUtils::readDictionary(const std::string& name) {
    return DictMaker::readDictionary(resolvePath(name));
}

Array* FileUtils::readArray(const std::string& name) { return DictMaker::readArray(resolvePath(name)); }

bool FileUtils::writeDictionary(Dictionary* dict, const std::string& fullPath) {
    return writePlist(dict, fullPath);
}

}  // namespace vm
