#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/TypeInfo.h"

namespace vm {

class Array;
class Dictionary;

// Turns the short names of data files ("chars.plist", "3.tmx") into full
// paths by trying each search root and, inside it, each sub-folder in order;
// remembers what it found; reads whole files into memory; and is the entry
// to the property-list reader and writer. One instance per process, made by
// shared() and destroyed by destroyShared() when the director shuts down.
// The platform variant (FileUtilsDesktop) supplies the file-system queries.
//
//   FileUtils* files = FileUtils::shared();
//   size_t size = 0;
//   unsigned char* bytes = files->readFile("3.tmx", "rb", &size);
//   if (bytes) { parse(bytes, size); delete[] bytes; }
class FileUtils : public TypeInfo {
public:
    static FileUtils* shared();
    static void destroyShared();

    uint32_t getClassTypeInfo() const override;
    ~FileUtils() override;

    // Empties the remembered paths, so the next request asks the file system.
    virtual void forgetResolvedPaths();

    // Reads the whole file that name resolves to. mode must be a read mode:
    // "rb" for bytes, "rt" for text, which turns CR LF into LF (so the size
    // may be smaller than the file). Returns a new[] buffer owned by the
    // caller, without terminator, and its size; null and size 0 on failure.
    // An empty file gives a buffer and size 0.
    virtual unsigned char* readFile(const std::string& name, const char* mode, size_t* size);
    // Reads one entry (case-sensitive name) of a ZIP archive; the archive
    // path is used as given. Null and size 0 on any failure.
    virtual unsigned char* readZipEntry(const std::string& archivePath, const std::string& entryName,
                                        size_t* size);

    // The full path of the first existing candidate over roots × sub-folders,
    // or name unchanged when there is none (never remembered) or when name is
    // absolute.
    virtual std::string resolvePath(const std::string& name);
    // Reads a property list whose "metadata"/"version" is 1 and makes its
    // "filenames" dictionary the alias table; anything else changes nothing.
    virtual void loadAliasTable(const std::string& name);
    // Retains table (may be null) and releases the previous one.
    virtual void setAliasTable(Dictionary* table);
    // The folder of relativeFile (through its last "/") + aliasFor(name):
    // a texture beside its sprite sheet, a font page beside its font.
    virtual std::string resolveBeside(const std::string& name, const std::string& relativeFile);
    // Each non-empty entry gets a trailing "/"; an empty entry is appended
    // when there is none, so files directly inside a root are still found.
    virtual void setSubfolderOrder(const std::vector<std::string>& order);
    // Appends folder unchanged.
    virtual void addSubfolder(const std::string& folder);
    virtual const std::vector<std::string>& subfolderOrder() const { return subfolderOrder_; }
    // Relative entries are taken inside the resource root; each entry gets a
    // trailing "/"; the resource root is appended when no entry equals it.
    virtual void setSearchRoots(const std::vector<std::string>& roots);
    virtual const std::vector<std::string>& searchRoots() const { return searchRoots_; }
    // The per-user folder for saved data, with a trailing "/".
    virtual std::string writableFolder() = 0;
    // True when path (taken inside the resource root when relative) names a
    // file or a folder.
    virtual bool fileExists(const std::string& path) = 0;
    virtual bool isAbsolute(const std::string& path) const;
    virtual void setPopupOnError(bool on);
    virtual bool popupOnError() const;
    virtual bool init();
    // The alias table's non-empty String for name, or name itself.
    virtual std::string aliasFor(const std::string& name);
    // root + the folder part of file + subfolder + the file part, when that
    // exists; else empty.
    virtual std::string candidatePath(const std::string& file, const std::string& subfolder,
                                      const std::string& root);
    virtual std::string existingPathIn(const std::string& folder, const std::string& file);

    // Property lists. readDictionary and readArray return the root container
    // with one reference owned by the caller, or null when the file cannot be
    // read or holds no container of that kind.
    virtual Dictionary* readDictionary(const std::string& name);
    // Writes dict as a property list. Only Dictionary, Array and String
    // values have a form; others are left out. The file is replaced whole or
    // not at all.
    virtual bool writeDictionary(Dictionary* dict, const std::string& fullPath);
    virtual Array* readArray(const std::string& name);

    const std::string& resourceRoot() const { return resourceRoot_; }
    const std::map<std::string, std::string>& resolvedPaths() const { return resolvedPaths_; }

protected:
    FileUtils() = default;
    FileUtils(const FileUtils&) = delete;
    FileUtils& operator=(const FileUtils&) = delete;

    Dictionary* aliasTable_ = nullptr;
    std::vector<std::string> subfolderOrder_;
    std::vector<std::string> searchRoots_;
    std::string resourceRoot_;
    std::map<std::string, std::string> resolvedPaths_;
};

}  // namespace vm
