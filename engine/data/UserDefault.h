#pragma once

#include <cstdint>
#include <string>

namespace vm {

// The key-to-integer store kept between runs in "UserDefault.xml" inside
// FileUtils::writableFolder(). Nothing is cached: every read parses the file
// and every store rewrites it, through a temporary file renamed over the old
// one, so an interrupted save keeps the previous values. A missing, empty or
// damaged file reads as empty and is replaced by the next store. A file that
// is there but cannot be read is never written over: it is reported once on
// stderr, reads give defaults and stores fail.
//
//   int maxLevel = UserDefault::shared()->intFor("MaxLevel", 1);
//   UserDefault::shared()->storeInt("MaxLevel", maxLevel + 1);
class UserDefault {
public:
    // Creates the file when it does not exist. Always returns the instance;
    // when the folder cannot be written, reads give defaults and stores fail.
    static UserDefault* shared();
    // Forgets the instance and its path; the next shared() starts anew.
    static void destroyShared();

    // The integer under key, or defaultValue when the key, its element or
    // its text is absent. Text that is not a number reads as 0.
    int32_t intFor(const char* key, int32_t defaultValue);
    // Stores value under key and rewrites the file. Keys must be XML names
    // ("MaxLevel"); others are refused. False when nothing was saved.
    bool storeInt(const char* key, int32_t value);

    const std::string& filePath();

    static bool isValidKey(const char* key);

private:
    UserDefault() = default;

    // Writes a file holding only the declaration and the empty root.
    bool createFile();
    // True when the file can be read, after creating it if it was missing.
    bool usable();
    // Reports, once, that the file is there but cannot be read.
    void refuse(const std::string& why);

    std::string path_;
    bool refused_ = false;
};

}  // namespace vm
