#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Object.h"

namespace vm {

class Dictionary;
class SpriteFrame;
class Texture2D;

// Reads sprite sheets (a property list of frames plus a texture) and hands
// out their frames by name or alias. The first definition of a name wins,
// also across sheets. A sheet is read once; after removeUnusedSpriteFrames
// dropped anything, the next request reads it again and restores what is
// missing. Retains its frames; one process-wide instance, destroyed by the
// director's tear-down.
//
//   SpriteFrameCache::shared()->addSpriteFramesWithFile("chars.plist");
//   Sprite* hero = Sprite::createWithSpriteFrameName("hero_down_0.png");
//
// Sheet formats 0 to 3 are read. Format 0 gives a frame's rectangle and
// trim as numbers ("x", "y", "width", "height", "offsetX", "offsetY",
// "originalWidth", "originalHeight"); formats 1 and 2 as strings ("frame"
// "{{x,y},{w,h}}", "offset" "{x,y}", "sourceSize" "{w,h}", and in format 2
// "rotated"); format 3 as "textureRect", "spriteSize", "spriteOffset",
// "spriteSourceSize", "textureRotated" and a list of "aliases".
class SpriteFrameCache : public Object {
public:
    static SpriteFrameCache* shared();
    static bool exists();
    static void destroyShared();

    // Adds the frames of a sheet. Its texture is "metadata"/"textureFileName"
    // beside the sheet, or else the sheet's name with ".png" for its
    // extension. A missing sheet adds nothing. A sheet that is there but
    // cannot be read, whose texture does not load, or with any frame that
    // is malformed or lies outside its texture, is refused with one stderr
    // line "<sheet>: <problem>"; a refused sheet adds nothing and is not
    // remembered.
    void addSpriteFramesWithFile(const std::string& sheet);
    // Frames of an already-read sheet dictionary, drawn from texture (null:
    // no bounds to check). All or nothing: false, with one stderr line
    // naming sheetPath, when any frame is refused.
    bool addSpriteFramesWithDictionary(Dictionary* sheet, Texture2D* texture,
                                       const std::string& sheetPath = "sprite sheet");
    // Stores (retains) frame under name, replacing any other.
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);

    // The frame stored under name, or under the frame name name is an alias
    // of; null when neither exists.
    SpriteFrame* spriteFrameByName(const std::string& name) const;

    // Drops every frame that only the cache holds. If any went, every sheet
    // counts as unread again.
    void removeUnusedSpriteFrames();
    void removeSpriteFrameByName(const std::string& name);
    // Drops every frame, alias and record of loaded sheets.
    void removeSpriteFrames();

    uint32_t frameCount() const;
    bool isSheetLoaded(const std::string& sheet) const { return loadedFiles_.count(sheet) != 0; }

private:
    // A frame as read from a sheet, before it is stored.
    struct NewFrame {
        std::string name;
        Rect rect;
        bool rotated = false;
        Point offset;
        Size untrimmed;
        std::vector<std::string> aliases;
    };
    static bool readFrames(Dictionary* sheet, Texture2D* texture, std::vector<NewFrame>& out, std::string& problem);
    // Why a frame that read well still cannot be drawn, or empty.
    static std::string frameProblem(const NewFrame& frame, bool hasSourceSize, const Texture2D* texture);

    SpriteFrameCache();
    ~SpriteFrameCache() override;

    Dictionary* spriteFrames_;
    Dictionary* spriteFrameAliases_;
    std::set<std::string> loadedFiles_;
};

}  // namespace vm
