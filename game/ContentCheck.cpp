/*
 * Checks the content every screen needs before the game starts, collecting every problem instead
 * of stopping at the first. checkContent runs a Checker over a fixed list inside its own
 * autorelease pool: two sprite sheets, one picture, two fonts and a tileset. Each check resolves
 * its file through FileUtils and opens only regular files. It then reads the file with the
 * engine's own loader and checks the picture that the file names. contentProblemText turns the
 * collected list into a single message about the first problem.
 */
#include "game/ContentCheck.h"

#include "engine/core/AutoreleasePool.h"
#include "engine/data/Array.h"
#include "engine/data/Dictionary.h"
#include "engine/data/FileUtils.h"
#include "engine/data/String.h"
#include "engine/data/TMXMapInfo.h"
#include "engine/data/TMXTilesetInfo.h"
#include "engine/platform/FileSystem.h"
#include "engine/render/BMFontConfiguration.h"
#include "engine/render/Image.h"

using namespace vm;

namespace {

const char* const kDirections[] = {"up", "down", "left", "right"};

// The frames the screens and the level look up in chars.plist.
std::vector<std::string> charsFrames() {
    std::vector<std::string> frames;
    // Each of the 13 patterns takes each of the four directions, giving 52 names; for example
    // "%sidle1.png" with "left" gives "leftidle1.png". The six fixed names bring the total to 58.
    const char* const patterns[] = {"%s1.png",     "%s2.png",     "%s3.png",      "%sidle1.png",
                                    "%sidle2.png", "%suse1.png",  "%suse2.png",   "%sdrag1.png",
                                    "%sdrag2.png", "%sdrag3.png", "enemy%s1.png", "enemy%s2.png",
                                    "enemy%s3.png"};
    for (const char* pattern : patterns) {
        for (const char* direction : kDirections) {
            char name[64];
            // snprintf would cut a name at 63 characters; every name built here is far shorter.
            std::snprintf(name, sizeof name, pattern, direction);
            frames.emplace_back(name);
        }
    }
    for (const char* name : {"damageleft1.png", "damageright1.png", "hudbg.png", "key.png", "arrowup.png",
                             "arrowdown.png"})
        frames.emplace_back(name);
    return frames;
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    // The trailing slash is kept ("a/b.tsx" -> "a/"), and a bare name gives an empty string.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Escapes the characters that would break the double-quoted attribute or the markup around it; '>'
// and '\'' pass through unchanged.
std::string xmlEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string baseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

class Checker {
public:
    // Problems in the order they were found; a missing file has an empty path.
    std::vector<ContentProblem> problems;

    // The full path of name through the search roots, or empty (and a
    // problem noted) when it is in none of them or is no regular file.
    std::string find(const std::string& name) {
        FileUtils* files = FileUtils::shared();
        const std::string path = files->resolvePath(name);
        // If resolvePath returns the name unchanged and nothing exists there, the file is in no
        // search root. It is then recorded as missing under its name alone.
        if (path == name && !files->fileExists(path)) {
            problems.push_back({name, "", "", "", ""});
            return "";
        }
        // A found path that is not a regular file is recorded as damaged and also returns an empty
        // string.
        return regularFile(name, path) ? path : "";
    }

    bool regularFile(const std::string& name, const std::string& path) {
        // The kind is read with os::status instead of by opening the file, so a pipe or folder is
        // never opened.
        if (os::status(path).kind == os::Kind::File) return true;
        damaged(name, path, "it is not a regular file");
        return false;
    }

    void damaged(const std::string& file, const std::string& path, const std::string& reason) {
        problems.push_back({file, path, reason, "", ""});
    }

    // A picture that must exist where namedBy says and decode.
    void pictureAt(const std::string& path, const std::string& namedBy) {
        if (!FileUtils::shared()->fileExists(path)) {
            // A missing picture that another file names records both namedBy and the path tried,
            // so the message can say where it was expected.
            problems.push_back({baseName(path), "", "", namedBy, path});
            return;
        }
        if (!regularFile(baseName(path), path)) return;
        auto* image = new Image();
        // The Image is always released, whether or not it decoded.
        if (!image->initWithImageFileThreadSafe(path)) damaged(baseName(path), path, "it is not a readable image");
        image->release();
    }

    void picture(const std::string& name) {
        const std::string path = find(name);
        if (!path.empty()) pictureAt(path, "");
    }

    void sheet(const std::string& name, const std::vector<std::string>& frames) {
        const std::string path = find(name);
        if (path.empty()) return;
        Dictionary* plist = FileUtils::shared()->readDictionary(path);
        // A file that does not parse leaves plist null; both lookups then stay null, and the file
        // is reported as not a sprite sheet.
        auto* frameTable = plist ? dynamic_cast<Dictionary*>(plist->find("frames")) : nullptr;
        auto* metadata = plist ? dynamic_cast<Dictionary*>(plist->find("metadata")) : nullptr;
        if (!frameTable) {
            damaged(name, path, "it is not a sprite sheet (no \"frames\" dictionary)");
        } else {
            // Only the first absent frame of a sheet is reported before the loop stops.
            for (const std::string& frame : frames) {
                if (!frameTable->find(frame)) {
                    damaged(name, path, "it has no frame \"" + frame + "\"");
                    break;
                }
            }
            auto* texture = metadata ? dynamic_cast<String*>(metadata->find("textureFileName")) : nullptr;
            const std::string textureName =
                texture && !texture->empty() ? texture->str() : name.substr(0, name.rfind('.')) + ".png";
            // The texture is resolved beside the sheet, and the sheet's path is passed as namedBy.
            pictureAt(FileUtils::shared()->resolveBeside(textureName, path), path);
        }
        if (plist) plist->release();
    }

    void font(const std::string& name) {
        const std::string path = find(name);
        if (path.empty()) return;
        // The font is loaded by name through its own loader, and its atlas is then checked with
        // the font file as namedBy.
        BMFontConfiguration* font = BMFontConfiguration::create(name);
        if (!font) {
            damaged(name, path, "it is not a readable BMFont description");
            return;
        }
        pictureAt(font->atlasName(), path);
    }

    // Read as a level reads it: through a map beside it that names it, so
    // its image may only be a file inside the content folders.
    void tileset(const std::string& name) {
        const std::string path = find(name);
        if (path.empty()) return;
        // Builds a 1x1 map with one tileset that refers to the file by base name. It is parsed as
        // if it lay in the tileset's own folder, so the loader resolves the tileset and its image
        // by its own rules.
        const std::string map = "<map width=\"1\" height=\"1\" tilewidth=\"16\" tileheight=\"16\">"
                                "<tileset firstgid=\"1\" source=\"" + xmlEscaped(baseName(path)) + "\"/></map>";
        auto* info = new TMXMapInfo;
        if (!info->initWithXML(map.data(), map.size(), folderOf(path) + "content-check.tmx")) {
            std::string reason = info->getError();
            // The loader names the tileset file; the message does already.
            const std::string prefix = "tileset file \"" + baseName(path) + "\": ";
            // Only a leading file-name prefix is stripped; any other message is kept whole.
            if (reason.compare(0, prefix.size(), prefix) == 0) reason.erase(0, prefix.size());
            damaged(name, path, reason);
        } else {
            // A successful parse is taken to mean the single tileset was loaded, at index 0.
            auto* tileset = static_cast<TMXTilesetInfo*>(info->getTilesets()->at(0));
            pictureAt(tileset->imagePath, path);
        }
        // The map info is released whether the parse succeeded or not.
        info->release();
    }
};

}  // namespace

std::vector<ContentProblem> checkContent() {
    // The loaders hand out autoreleased objects; they go with this pool.
    AutoreleasePoolStack::shared().pushPool();
    Checker check;
    check.sheet("chars.plist", charsFrames());
    check.sheet("logos.plist", {"sprint_logo.png", "orv_logo.png", "game_logo.png"});
    check.picture("bg_menu.png");
    check.font("whitefont.fnt");
    check.font("miniwhitefont.fnt");
    check.tileset("cave.tsx");
    // The problems are plain strings, so the result does not depend on the pool being popped here.
    AutoreleasePoolStack::shared().popPool();
    return check.problems;
}

std::string contentProblemText(const std::vector<ContentProblem>& problems,
                               const std::vector<std::string>& searchedFolders) {
    // No problems gives an empty message.
    if (problems.empty()) return "";
    const ContentProblem& first = problems.front();
    std::string text;
    // There are three wordings: missing and named by another file, missing from the search roots,
    // or found but damaged with its reason and path.
    if (first.missing() && !first.namedBy.empty()) {
        // The folders searched do not matter here: the file names where it is.
        text = "The game file \"" + first.file + "\" is missing: " + first.namedBy + " names it, and there is no " +
               first.lookedAt + ".";
    } else if (first.missing()) {
        text = "The game file \"" + first.file + "\" is missing.";
    } else {
        text = "The game file \"" + first.file + "\" is damaged: " + first.reason + ".\nFile: " + first.path;
    }
    // For example, three problems add "(2 more content files are missing or damaged.)", and two
    // problems add "1 more content file is".
    if (problems.size() > 1) {
        text += "\n(" + std::to_string(problems.size() - 1) + " more content file" +
                (problems.size() > 2 ? "s are" : " is") + " missing or damaged.)";
    }
    text += "\nFolders searched:";
    // An empty search root is shown as "./".
    for (const std::string& folder : searchedFolders) text += "\n  " + (folder.empty() ? std::string("./") : folder);
    text += "\nReinstall the game, or start it with --data-dir FOLDER naming a folder with its content.";
    return text;
}
