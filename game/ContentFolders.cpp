/*
 * Builds the ordered list of folders to search for content: the given data folder, the working
 * folder, the executable's folder, and share/murkhollow/ under the folder above that. A candidate
 * is kept only if it is an existing folder. Each kept entry gets a trailing slash, and a repeat of
 * an earlier entry is dropped, so earlier candidates take priority.
 */
#include "game/ContentFolders.h"

#include <algorithm>

#include "engine/platform/FileSystem.h"

namespace {

bool isFolder(const std::string& path) {
    return vm::os::status(path).kind == vm::os::Kind::Folder;
}

std::string withSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

// The folder holding path ("/a/b/c" -> "/a/b/"), or empty.
std::string parentOf(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // Trailing slashes are stripped first, so a folder gives its parent: "/opt/game/bin/" ->
    // "/opt/game/". A lone "/" gives "/".
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

std::vector<std::string> contentFolders(const std::string& dataDir, const std::string& workingDir,
                                        const std::string& executablePath) {
    std::vector<std::string> folders;
    auto add = [&](const std::string& folder) {
        if (folder.empty() || !isFolder(folder)) return;
        const std::string entry = withSlash(folder);
        // Duplicates are compared after the slash is added, so "a" and "a/" become one entry.
        if (std::find(folders.begin(), folders.end(), entry) == folders.end()) folders.push_back(entry);
    };
    add(dataDir);
    add(workingDir);
    const std::string exeFolder = parentOf(executablePath);
    add(exeFolder);
    if (!exeFolder.empty()) {
        const std::string prefix = parentOf(exeFolder);
        // For example, an executable at /usr/bin/game gives exeFolder /usr/bin/, prefix /usr/ and
        // the candidate /usr/share/murkhollow/.
        if (!prefix.empty()) add(prefix + "share/murkhollow/");
    }
    return folders;
}
