#pragma once

#include <string>
#include <vector>

// Looks over the content every screen needs before the window opens, so a
// game started without its content, or with a file missing or damaged,
// ends with one message that names the file and the folders searched
// instead of a crash or a blank window. Reads through the engine's own
// loaders and the FileUtils search roots; needs no window or GL context.
// Levels are not checked here: the level screen reads them when it starts.
// Only regular files are opened (a pipe would block the start), and the
// tileset is read by the level loader itself, so the image it names obeys
// the loader's path rules.
//
//   std::vector<ContentProblem> problems = checkContent();
//   if (!problems.empty()) showContentProblem(problems, FileUtils::shared()->searchRoots());
struct ContentProblem {
    std::string file;    // the name the game asks for, e.g. "chars.png"
    std::string path;    // where it was found; empty when missing
    std::string reason;  // what is wrong with it, for a damaged file
    std::string namedBy; // the content file that names it (a sheet, font or tileset), if any
    std::string lookedAt;  // where namedBy sends it, for a missing file named by another
    bool missing() const { return path.empty(); }
};

// Every problem found, in the order of the content list.
std::vector<ContentProblem> checkContent();

// The one message for the first problem (the rest are counted), naming the
// folders searched.
std::string contentProblemText(const std::vector<ContentProblem>& problems,
                               const std::vector<std::string>& searchedFolders);
