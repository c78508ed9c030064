#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The operating system's file calls and well-known folders, with paths as
// UTF-8 text everywhere. Each platform has its own implementation, chosen
// at build time: FileSystemPosix.cpp (Linux) and FileSystemWindows.cpp,
// which converts paths to UTF-16 for the wide-character calls (the narrow
// ones read them in the ANSI code page and garble other names). Paths this
// layer hands out separate folders with "/" on every platform; Windows takes
// "/" and "\" alike. Failures leave errno set, so errorText(errno) says why.
//
//   FILE* file = os::open(folder + "UserDefault.xml", "rb");
//   if (os::status(path).kind == os::Kind::Folder) ...
//   os::makeFolders(os::userDataFolder() + "/murkhollow");
namespace vm::os {

enum class Kind { Missing, File, Folder, Other };

struct Status {
    Kind kind = Kind::Missing;
    // Bytes, for a file.
    uint64_t size = 0;
    // With kind Missing: 0 when nothing is there, else the errno-style code
    // of a query that failed (no permission, an I/O error).
    int error = 0;
};

enum class Links { Follow, Keep };

// What path names. With Links::Keep a symbolic link (a reparse point on
// Windows) is Other, even when it leads nowhere.
Status status(const std::string& path, Links links = Links::Follow);

// fopen with a UTF-8 path; mode as for fopen ("rb", "wb", "ab"; always give
// "b": Windows text mode turns "\n" into "\r\n"). The file is not inherited
// by programs this process starts.
FILE* open(const std::string& path, const char* mode);
// A new file for writing bytes, failing (errno EEXIST) when path exists.
FILE* createNew(const std::string& path);
// Writes what the stream buffers and asks the system to put the file's
// bytes on the disk.
bool flushToDisk(FILE* file);
// Reads the whole regular file; false for anything else.
bool readAll(const std::string& path, std::string& bytes);

// Renames from over to in one step: a reader sees the old file or the new
// one, never neither, and the rename itself is made durable.
bool replace(const std::string& from, const std::string& to);
bool removeFile(const std::string& path);
// Creates one folder (private to the user where the system has modes).
// True when path is a folder afterwards, also when it was one before.
bool makeFolder(const std::string& path);
// Creates path and its missing parents. True when path is a folder
// afterwards.
bool makeFolders(const std::string& path);
// The names in folder, "." and ".." left out; false when it cannot be read.
bool listFolder(const std::string& folder, std::vector<std::string>& names);

// An absolute path: "/" first on Linux; a drive ("C:/", "C:\") or a network
// share ("\\server\share") on Windows.
bool isAbsolute(const std::string& path);
// path made absolute and without "." or ".." (links resolved on Linux), or
// empty when it does not exist.
std::string absolutePath(const std::string& path);
// The current directory, or empty when unknown.
std::string currentFolder();
// The running executable's full path, or empty.
std::string executablePath();
// The per-user folder for an application's data, without a trailing "/":
// $XDG_DATA_HOME when absolute, else ~/.local/share (Linux); the local
// application-data folder, %LOCALAPPDATA% (Windows). Empty when unknown or
// when the home folder does not exist; nothing is created.
std::string userDataFolder();
// The per-user folder for settings, likewise: $XDG_CONFIG_HOME or ~/.config
// (Linux); the local application-data folder (Windows).
std::string userConfigFolder();

// The system's words for an errno-style code.
std::string errorText(int error);

}  // namespace vm::os
