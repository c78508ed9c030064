#pragma once

#include <string>

#include "engine/data/FileUtils.h"

namespace vm {

// FileUtils for the desktop: the resource root is the current directory
// when the instance is made, and saved data goes to the per-user data folder
// + the executable's name: $XDG_DATA_HOME/murkhollow/ (by default under
// ~/.local/share) on Linux, %LOCALAPPDATA%\murkhollow\ on Windows.
// Absolute paths begin with "/" on Linux, with a drive or a network share on
// Windows (os::isAbsolute).
class FileUtilsDesktop : public FileUtils {
public:
    FileUtilsDesktop() = default;

    bool init() override;
    std::string writableFolder() override;
    bool fileExists(const std::string& path) override;
    bool isAbsolute(const std::string& path) const override;

    // The folder for saved data given the executable's full path and the
    // per-user data folder: dataHome + "/" + the executable's name without
    // its extension + "/", created with its parents if missing. A folder that
    // cannot be made is still returned, so saving there fails with a reason
    // that names it; never the executable's folder, which is the game's and
    // may be shared or read-only. Empty when dataHome or the executable's
    // name is unknown.
    static std::string writableFolderFor(const std::string& exePath, const std::string& dataHome);
};

}  // namespace vm
