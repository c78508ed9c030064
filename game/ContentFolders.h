#pragma once

#include <string>
#include <vector>

// Where the game looks for its content, in order: the --data-dir folder
// (when given), the working directory, the executable's own folder (a run
// from the build tree, where the content is built beside the binary) and
// PREFIX/share/murkhollow/ for an installed PREFIX/bin/murkhollow, so the
// installed game starts from any working directory. Folders that do not
// exist and repeats are left out; each ends with "/".
//
//   FileUtils::shared()->setSearchRoots(contentFolders(dataDir, cwd, exePath));
std::vector<std::string> contentFolders(const std::string& dataDir, const std::string& workingDir,
                                        const std::string& executablePath);
