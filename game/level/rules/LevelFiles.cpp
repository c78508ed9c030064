/*
 * Reads two things the headless tools need from beside a map: the player sprite's height, from a
 * frame size in the folder's sprite sheet, and the level number, from the map's file name.
 */
#include "game/level/rules/LevelFiles.h"

#include <cstdio>
#include <cstdlib>

#include "engine/data/DictMaker.h"
#include "engine/data/Dictionary.h"
#include "engine/data/String.h"

namespace levelfiles {

float playerHeightBeside(const std::string& mapPath, float fallback) {
    const size_t slash = mapPath.find_last_of('/');
    // A path without a slash looks for the sheet in the current folder.
    const std::string folder = slash == std::string::npos ? "." : mapPath.substr(0, slash);
    vm::Dictionary* sheet = vm::DictMaker::readDictionary(folder + "/chars.plist");
    float height = fallback;
    if (sheet) {
        auto* frames = dynamic_cast<vm::Dictionary*>(sheet->find("frames"));
        auto* frame = frames ? dynamic_cast<vm::Dictionary*>(frames->find("down1.png")) : nullptr;
        vm::String* size = frame ? frame->findString("sourceSize") : nullptr;
        float w = 0, h = 0;
        // A sourceSize of "{16,24}" gives a height of 24. Text that does not parse, or a height
        // that is not positive, keeps the fallback.
        if (size && std::sscanf(size->text(), "{%f,%f}", &w, &h) == 2 && h > 0) height = h;
        sheet->release();
    }
    return height;
}

int levelNumberOf(const std::string& mapPath) {
    const size_t slash = mapPath.find_last_of('/');
    // atoi reads the leading digits of the file name, so "5.tmx" gives 5. A name that does not
    // start with a digit gives 0.
    return std::atoi(mapPath.c_str() + (slash == std::string::npos ? 0 : slash + 1));
}

}  // namespace levelfiles
