#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}  // namespace tinyxml2

namespace vm {

// The key-to-integer store kept between runs in "UserDefault.xml" inside
// FileUtils::writableFolder(). Nothing is cached: every read parses the file
// and every store rewrites it, through a temporary file renamed over the old
// one, so an interrupted save keeps the previous values. A missing or empty
// file reads as empty. A damaged file (not XML, no root element, larger than
// kMaxFileSize) is first moved aside to "UserDefault.xml.damaged" (or
// ".damaged-2" and on: a copy set aside earlier is never written over), the
// player is told where it went, and a new file is started. A file that is
// there but cannot be read is never written over: reads give defaults and
// stores fail. Each of these, and the first store of a run that fails, is
// told once through the notifier.
//
//   int maxLevel = UserDefault::shared()->intFor("MaxLevel", 1);
//   if (!UserDefault::shared()->storeInt("MaxLevel", maxLevel + 1)) log(UserDefault::shared()->problem());
class UserDefault {
public:
    // A save holds a line per key: 1 MiB is thousands of times what the
    // game writes and still read in a moment. Larger files are not ours.
    static constexpr uint64_t kMaxFileSize = uint64_t(1) << 20;
    // Copies set aside before the store gives up and leaves the file alone.
    static constexpr int kMaxDamagedCopies = 99;

    // Receives one sentence, beginning with the save file's path, for each
    // thing the player should know: a damaged save set aside, a save that
    // cannot be read, the first failed store of a run. Without a notifier
    // the sentence goes to stderr.
    using Notifier = std::function<void(const std::string& message)>;
    static void setNotifier(Notifier notifier);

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
    // Why the last failed storeInt saved nothing ("No space left on device").
    const std::string& problem() const { return problem_; }

    static bool isValidKey(const char* key);

private:
    UserDefault() = default;

    // Writes a file holding only the declaration and the empty root.
    bool createFile();
    // True when the file can be read, after creating it if it was missing.
    bool usable();
    // Reports, once, that the file is there but cannot be read.
    void refuse(const std::string& why);
    // Loads the file into document: true with its root (null when the file
    // is empty, or was damaged and has been set aside), false when it cannot
    // be used.
    bool load(tinyxml2::XMLDocument& document, tinyxml2::XMLElement*& root);
    // Moves a damaged file aside under a name no earlier copy has.
    bool setAside(const std::string& why);
    void failStore(const std::string& why);

    std::string path_;
    std::string problem_;
    bool refused_ = false;
    bool toldUnsaved_ = false;
};

}  // namespace vm
