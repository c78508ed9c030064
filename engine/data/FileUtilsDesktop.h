#pragma once

#include <string>

#include "engine/data/FileUtils.h"

namespace vm {

// FileUtils for desktop Linux: the resource root is the current directory
// when the instance is made, absolute paths begin with "/", and saved data
// goes to $XDG_DATA_HOME/<executable name>/ (by default under
// ~/.local/share).
class FileUtilsDesktop : public FileUtils {
public:
    FileUtilsDesktop() = default;

    bool init() override;
    std::string writableFolder() override;
    bool fileExists(const std::string& path) override;

    // The folder for saved data given the executable's full path and the
    // per-user data folder: dataHome + "/" + the executable's name without
    // its extension + "/", created with its parents if missing. Falls back to
    // the executable's folder when dataHome is empty or cannot be created;
    // empty when exePath has no folder either.
    static std::string writableFolderFor(const std::string& exePath, const std::string& dataHome);
    // The running executable's full path, or empty.
    static std::string executablePath();
    // $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share, or
    // empty when neither is known or the home folder does not exist.
    static std::string userDataHome();
    // Creates path and its missing parents (mode 0700). True when path is a
    // folder afterwards.
    static bool makeFolders(const std::string& path);
};

}  // namespace vm
