/*
 * Loads sprite-sheet property lists into a name-to-frame dictionary, with a second dictionary that
 * maps alias names to frame names. addSpriteFramesWithFile resolves and parses the sheet, picks
 * the texture (from metadata or from the sheet's name), and hands the dictionary on. readFrames
 * then checks every entry before anything is stored, so a bad sheet adds nothing. loadedFiles_
 * lets a sheet be skipped once it has loaded, and every removal that drops frames clears it so
 * sheets can be read again. One shared instance is created lazily.
 */
#include "engine/render/SpriteFrameCache.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/data/Array.h"
#include "engine/data/ContainedPath.h"
#include "engine/data/DictMaker.h"
#include "engine/data/Dictionary.h"
#include "engine/data/FileUtils.h"
#include "engine/data/LoadError.h"
#include "engine/data/String.h"
#include "engine/render/GeometryStrings.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace vm {

namespace {

// Set by shared(); cleared by destroyShared and by the destructor of the instance it points at.
SpriteFrameCache* sharedCache = nullptr;

// Null both when the key is absent and when its value is not a String.
const String* stringAt(const Dictionary* d, const char* key) { return dynamic_cast<const String*>(d->find(key)); }

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// "chars.plist" -> "chars.png"; only a dot in the file part counts, so a
// dotted folder name is left alone.
std::string defaultTextureName(const std::string& sheet) {
    size_t slash = sheet.rfind('/');
    size_t dot = sheet.rfind('.');
    // Example: "ui/v1.0/icons" has its last dot before its last slash, so the result is
    // "ui/v1.0/icons.png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return sheet + ".png";
    return sheet.substr(0, dot) + ".png";
}

// Reads one frame entry's keys strictly: an absent key keeps its zero
// default, a present one must hold what its key promises.
class FrameReader {
public:
    // The problem string belongs to the caller; only the first refusal is written into it.
    FrameReader(const Dictionary* entry, std::string& problem) : entry_(entry), problem_(problem) {}

    bool has(const char* key) const { return entry_->find(key) != nullptr; }

    void number(const char* key, float& out) {
        if (!has(key)) return;
        const String* s = stringAt(entry_, key);
        if (!s || !readNumber(s->str(), out)) refuse(key, "a number");
    }
    // atoi then the absolute value, as the format has it for sizes.
    void magnitude(const char* key, float& out) {
        // Runs even when the key is absent, which leaves a zero default at zero. Example: "-12.7"
        // becomes -12 after trunc and 12 after fabs.
        number(key, out);
        out = std::fabs(std::trunc(out));
    }
    void point(const char* key, Point& out) {
        // Refuses a present key whose value is not a String or does not parse; string() leaves the
        // text in text_ for the parse.
        if (has(key) && !(string(key) && readPoint(text_, out))) refuse(key, "a point {x,y}");
    }
    void size(const char* key, Size& out) {
        if (has(key) && !(string(key) && readSize(text_, out))) refuse(key, "a size {w,h}");
    }
    void rect(const char* key, Rect& out) {
        if (has(key) && !(string(key) && readRect(text_, out))) refuse(key, "a rectangle {{x,y},{w,h}}");
    }
    void flag(const char* key, bool& out) {
        const String* s = stringAt(entry_, key);
        // Never refuses: an absent key or a non-String value both read as false.
        out = s && s->toBool();
    }
    bool ok() const { return problem_.empty(); }

private:
    bool string(const char* key) {
        const String* s = stringAt(entry_, key);
        text_ = s ? s->str() : std::string();
        return s != nullptr;
    }
    void refuse(const char* key, const char* what) {
        if (!problem_.empty()) return;
        const String* s = stringAt(entry_, key);
        // Example: key "x" holding "abc" gives "\"x\" \"abc\" is not a number"; a value that is
        // not a String is left out of the message.
        problem_ = quoted(key) + (s ? " " + quoted(s->str()) : std::string()) + " is not " + what;
    }

    const Dictionary* entry_;
    std::string& problem_;
    std::string text_;
};

}  // namespace

SpriteFrameCache* SpriteFrameCache::shared() {
    if (!sharedCache) sharedCache = new SpriteFrameCache();
    return sharedCache;
}

bool SpriteFrameCache::exists() { return sharedCache != nullptr; }

// The pointer is cleared before release, so the destructor's check does nothing and a later
// shared() builds a fresh cache.
void SpriteFrameCache::destroyShared() {
    SpriteFrameCache* cache = sharedCache;
    sharedCache = nullptr;
    if (cache) cache->release();
}

SpriteFrameCache::SpriteFrameCache() : spriteFrames_(new Dictionary()), spriteFrameAliases_(new Dictionary()) {}

SpriteFrameCache::~SpriteFrameCache() {
    releaseAndNull(spriteFrames_);
    releaseAndNull(spriteFrameAliases_);
    // Covers an instance released some other way, so shared() does not hand back a destroyed
    // cache.
    if (sharedCache == this) sharedCache = nullptr;
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& sheet) {
    // Keyed by the sheet name as passed, not by its resolved path.
    if (loadedFiles_.count(sheet)) return;
    FileUtils* files = FileUtils::shared();
    const std::string path = files->resolvePath(sheet);
    // A missing sheet is quiet like any missing data file; one that is there
    // but cannot be used says why.
    if (path.empty() || !files->fileExists(path)) return;
    size_t size = 0;
    // The buffer belongs to this function and is freed with delete[] on every path.
    unsigned char* bytes = files->readFile(path, "rb", &size);
    if (!bytes || size == 0) {
        reportLoadError(path, bytes ? "the sprite sheet is empty" : "cannot read the sprite sheet");
        delete[] bytes;
        return;
    }
    std::string problem;
    Dictionary* dict = DictMaker::dictionaryFromBytes(reinterpret_cast<const char*>(bytes), size, &problem);
    delete[] bytes;
    if (!dict) {
        reportLoadError(path, "%s", problem.empty() ? "not a property list with a dictionary" : problem.c_str());
        return;
    }

    std::string textureName = defaultTextureName(sheet);
    if (auto* metadata = dynamic_cast<Dictionary*>(dict->find("metadata"))) {
        const String* named = stringAt(metadata, "textureFileName");
        if (named && !named->str().empty()) {
            // The name comes from the data file: it may only reach files in
            // the sheet's own folder tree.
            if (!isContainedPath(named->str())) {
                reportLoadError(path, "texture \"%s\" is not a file beside the sheet", named->text());
                dict->release();
                return;
            }
            // Resolves the metadata name against the sheet's own path rather than the search
            // paths.
            textureName = files->resolveBeside(named->str(), path);
        }
    }

    Texture2D* texture = TextureCache::shared()->addImage(textureName);
    if (!texture) {
        const std::string texturePath = files->resolvePath(textureName);
        // Tells a missing texture apart from one that is present but could not be decoded.
        const bool there = !texturePath.empty() && files->fileExists(texturePath);
        reportLoadError(path, "texture \"%s\" %s", textureName.c_str(),
                        there ? "is not an image that can be decoded" : "is missing");
    } else if (addSpriteFramesWithDictionary(dict, texture, path)) {
        // Only recorded once every frame has passed the checks, so a failed sheet is tried again
        // on the next call.
        loadedFiles_.insert(sheet);
    }
    dict->release();
}

bool SpriteFrameCache::addSpriteFramesWithDictionary(Dictionary* sheet, Texture2D* texture,
                                                     const std::string& sheetPath) {
    std::vector<NewFrame> read;
    std::string problem;
    // All frames are parsed and validated first; one bad entry leaves both dictionaries untouched.
    if (!readFrames(sheet, texture, read, problem)) {
        reportLoadError(sheetPath, "%s", problem.c_str());
        return false;
    }
    for (NewFrame& f : read) {
        // A name already in the cache keeps its frame, and that entry's aliases are skipped along
        // with it.
        if (spriteFrames_->find(f.name)) continue;
        for (const std::string& alias : f.aliases) {
            auto* target = new String(f.name);
            spriteFrameAliases_->store(target, alias);
            // The alias dictionary keeps its own reference, so the local one is dropped.
            target->release();
        }
        // Made without the autorelease pool, so the cache's reference is the
        // only one and removeUnusedSpriteFrames sees it at once.
        auto* frame = new SpriteFrame();
        frame->initWithTexture(texture, f.rect, f.rotated, f.offset, f.untrimmed);
        spriteFrames_->store(frame, f.name);
        frame->release();
    }
    return true;
}

bool SpriteFrameCache::readFrames(Dictionary* sheet, Texture2D* texture, std::vector<NewFrame>& out,
                                  std::string& problem) {
    if (!sheet) {
        problem = "no sheet";
        return false;
    }
    auto* metadata = dynamic_cast<Dictionary*>(sheet->find("metadata"));
    auto* frames = dynamic_cast<Dictionary*>(sheet->find("frames"));
    const String* formatText = metadata ? stringAt(metadata, "format") : nullptr;
    // A missing metadata dictionary or format key reads as 0, and so does text that atoi cannot
    // parse.
    const int32_t format = formatText ? std::atoi(formatText->text()) : 0;
    if (format < 0 || format > 3) {
        // formatText cannot be null here, because a null text always gives format 0.
        problem = "format " + quoted(formatText->str()) + " is not one of 0, 1, 2, 3";
        return false;
    }
    if (!frames) {
        problem = "no \"frames\" dictionary";
        return false;
    }

    for (const Dictionary::Element& entry : *frames) {
        NewFrame f;
        f.name = entry.stringKey();
        auto* d = dynamic_cast<Dictionary*>(entry.value());
        if (!d) {
            problem = "frame " + quoted(f.name) + " is not a dictionary";
            return false;
        }
        std::string keyProblem;
        FrameReader keys(d, keyProblem);
        bool hasSourceSize = false;
        switch (format) {
            // Flat numeric keys; the untrimmed size counts as given when either original dimension
            // is present.
            case 0:
                keys.number("x", f.rect.origin.x);
                keys.number("y", f.rect.origin.y);
                keys.number("width", f.rect.size.width);
                keys.number("height", f.rect.size.height);
                keys.number("offsetX", f.offset.x);
                keys.number("offsetY", f.offset.y);
                keys.magnitude("originalWidth", f.untrimmed.width);
                keys.magnitude("originalHeight", f.untrimmed.height);
                hasSourceSize = keys.has("originalWidth") || keys.has("originalHeight");
                break;
            // Formats 1 and 2 share their keys; only format 2 reads a rotation flag.
            case 1:
            case 2:
                keys.rect("frame", f.rect);
                if (format == 2) keys.flag("rotated", f.rotated);
                keys.point("offset", f.offset);
                keys.size("sourceSize", f.untrimmed);
                hasSourceSize = keys.has("sourceSize");
                break;
            case 3: {
                Rect textureRect;
                keys.rect("textureRect", textureRect);
                keys.size("spriteSize", f.rect.size);
                // Only the origin of textureRect is used; the size comes from spriteSize.
                f.rect.origin = textureRect.origin;
                keys.flag("textureRotated", f.rotated);
                keys.point("spriteOffset", f.offset);
                keys.size("spriteSourceSize", f.untrimmed);
                hasSourceSize = keys.has("spriteSourceSize");
                if (auto* aliases = dynamic_cast<Array*>(d->find("aliases"))) {
                    // Alias entries that are not Strings are skipped without a problem.
                    for (Object* alias : *aliases)
                        if (auto* aliasName = dynamic_cast<String*>(alias)) f.aliases.push_back(aliasName->str());
                }
                break;
            }
        }
        // The structural checks run only when every key parsed, so the reader's own problem is
        // reported first.
        if (keys.ok()) keyProblem = frameProblem(f, hasSourceSize, texture);
        if (!keyProblem.empty()) {
            problem = "frame " + quoted(f.name) + ": " + keyProblem;
            return false;
        }
        out.push_back(std::move(f));
    }
    return true;
}

std::string SpriteFrameCache::frameProblem(const NewFrame& f, bool hasSourceSize, const Texture2D* texture) {
    const Rect& r = f.rect;
    if (r.size.width < 0 || r.size.height < 0) return "negative size";
    // Compared only when the entry gave a source size, since an absent size stays zero.
    if (hasSourceSize && (f.untrimmed.width < r.size.width || f.untrimmed.height < r.size.height))
        return "source size is smaller than the frame";
    // Without a texture, only the size checks apply.
    if (!texture) return {};
    // A rotated frame lies on its side: height wide and width high.
    const double wide = f.rotated ? r.size.height : r.size.width;
    const double high = f.rotated ? r.size.width : r.size.height;
    // Example: with a 256x128 texture, the rotated rect {{200,0},{40,60}} covers 60 wide, and
    // 200+60 > 256, so it is refused.
    if (r.origin.x < 0 || r.origin.y < 0 || double(r.origin.x) + wide > texture->getPixelsWide() ||
        double(r.origin.y) + high > texture->getPixelsHigh()) {
        char text[160];
        std::snprintf(text, sizeof text, "{{%g,%g},{%g,%g}}%s lies outside the %ux%u texture", r.origin.x,
                      r.origin.y, r.size.width, r.size.height, f.rotated ? " rotated" : "",
                      texture->getPixelsWide(), texture->getPixelsHigh());
        return text;
    }
    return {};
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    // A null frame is ignored; aliases and loadedFiles_ are not touched.
    if (frame) spriteFrames_->store(frame, name);
}

SpriteFrame* SpriteFrameCache::spriteFrameByName(const std::string& name) const {
    // Direct names come before aliases; an alias whose frame has been removed finds nothing.
    if (auto* frame = static_cast<SpriteFrame*>(spriteFrames_->find(name))) return frame;
    if (auto* target = dynamic_cast<String*>(spriteFrameAliases_->find(name)))
        return static_cast<SpriteFrame*>(spriteFrames_->find(target->text()));
    return nullptr;
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    std::vector<std::string> unused;
    for (const Dictionary::Element& entry : *spriteFrames_)
        if (entry.value()->retainCount() == 1) unused.emplace_back(entry.stringKey());
    for (const std::string& name : unused) spriteFrames_->erase(name);
    // Aliases stay behind, and they resolve to nothing once their frame is gone.
    if (!unused.empty()) loadedFiles_.clear();
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    if (spriteFrames_->find(name)) {
        // A direct name removes only the frame; aliases that point at it are left in place.
        spriteFrames_->erase(name);
    } else if (auto* target = dynamic_cast<String*>(spriteFrameAliases_->find(name))) {
        std::string frameName = target->str();
        // An alias removes itself and its target frame; other aliases of that frame remain.
        spriteFrameAliases_->erase(name);
        spriteFrames_->erase(frameName);
    } else {
        return;
    }
    // The sheet that defined it has to be read again to get it back.
    loadedFiles_.clear();
}

void SpriteFrameCache::removeSpriteFrames() {
    spriteFrames_->clear();
    spriteFrameAliases_->clear();
    loadedFiles_.clear();
}

// Counts frames only, not aliases.
uint32_t SpriteFrameCache::frameCount() const { return spriteFrames_->count(); }

}  // namespace vm
