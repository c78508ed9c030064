#include "engine/render/SpriteFrameCache.h"

#include <cstdlib>
#include <vector>

#include "engine/data/Array.h"
#include "engine/data/ContainedPath.h"
#include "engine/data/Dictionary.h"
#include "engine/data/FileUtils.h"
#include "engine/data/LoadError.h"
#include "engine/data/String.h"
#include "engine/render/GeometryStrings.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"

namespace vm {

namespace {

SpriteFrameCache* sharedCache = nullptr;

const String* stringAt(const Dictionary* d, const char* key) { return dynamic_cast<const String*>(d->find(key)); }

std::string textAt(const Dictionary* d, const char* key) {
    const String* s = stringAt(d, key);
    return s ? s->str() : std::string();
}

float floatAt(const Dictionary* d, const char* key) {
    const String* s = stringAt(d, key);
    return s ? s->toFloat() : 0.0f;
}

// atoi then the absolute value, in a width where INT_MIN has one.
float absIntAt(const Dictionary* d, const char* key) {
    const String* s = stringAt(d, key);
    int64_t v = s ? s->toInt() : 0;
    return static_cast<float>(v < 0 ? -v : v);
}

bool boolAt(const Dictionary* d, const char* key) {
    const String* s = stringAt(d, key);
    return s && s->toBool();
}

// "chars.plist" -> "chars.png"; only a dot in the file part counts, so a
// dotted folder name is left alone.
std::string defaultTextureName(const std::string& sheet) {
    size_t slash = sheet.rfind('/');
    size_t dot = sheet.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return sheet + ".png";
    return sheet.substr(0, dot) + ".png";
}

}  // namespace

SpriteFrameCache* SpriteFrameCache::shared() {
    if (!sharedCache) sharedCache = new SpriteFrameCache();
    return sharedCache;
}

bool SpriteFrameCache::exists() { return sharedCache != nullptr; }

void SpriteFrameCache::destroyShared() {
    SpriteFrameCache* cache = sharedCache;
    sharedCache = nullptr;
    if (cache) cache->release();
}

SpriteFrameCache::SpriteFrameCache() : spriteFrames_(new Dictionary()), spriteFrameAliases_(new Dictionary()) {}

SpriteFrameCache::~SpriteFrameCache() {
    releaseAndNull(spriteFrames_);
    releaseAndNull(spriteFrameAliases_);
    if (sharedCache == this) sharedCache = nullptr;
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& sheet) {
    if (loadedFiles_.count(sheet)) return;
    FileUtils* files = FileUtils::shared();
    const std::string path = files->resolvePath(sheet);
    Dictionary* dict = files->readDictionary(path);
    if (!dict) return;

    std::string textureName = defaultTextureName(sheet);
    if (auto* metadata = dynamic_cast<Dictionary*>(dict->find("metadata"))) {
        std::string named = textAt(metadata, "textureFileName");
        if (!named.empty()) {
            // The name comes from the data file: it may only reach files in
            // the sheet's own folder tree.
            if (!isContainedPath(named)) {
                reportLoadError(path, "texture \"%s\" is not a file beside the sheet", named.c_str());
                dict->release();
                return;
            }
            textureName = files->resolveBeside(named, path);
        }
    }

    if (Texture2D* texture = TextureCache::shared()->addImage(textureName)) {
        addSpriteFramesWithDictionary(dict, texture);
        loadedFiles_.insert(sheet);
    }
    dict->release();
}

void SpriteFrameCache::addSpriteFramesWithDictionary(Dictionary* sheet, Texture2D* texture) {
    if (!sheet) return;
    auto* metadata = dynamic_cast<Dictionary*>(sheet->find("metadata"));
    auto* frames = dynamic_cast<Dictionary*>(sheet->find("frames"));
    const int32_t format = metadata ? std::atoi(textAt(metadata, "format").c_str()) : 0;
    if (!frames || format < 0 || format > 3) return;

    for (const Dictionary::Element& entry : *frames) {
        const char* name = entry.stringKey();
        if (spriteFrames_->find(name)) continue;
        auto* f = dynamic_cast<Dictionary*>(entry.value());
        if (!f) continue;

        Rect rect;
        bool rotated = false;
        Point offset;
        Size untrimmed;
        switch (format) {
            case 0:
                rect = Rect(floatAt(f, "x"), floatAt(f, "y"), floatAt(f, "width"), floatAt(f, "height"));
                offset = Point(floatAt(f, "offsetX"), floatAt(f, "offsetY"));
                untrimmed = Size(absIntAt(f, "originalWidth"), absIntAt(f, "originalHeight"));
                break;
            case 1:
            case 2:
                rect = rectFromString(textAt(f, "frame"));
                rotated = format == 2 && boolAt(f, "rotated");
                offset = pointFromString(textAt(f, "offset"));
                untrimmed = sizeFromString(textAt(f, "sourceSize"));
                break;
            case 3: {
                rect = Rect(rectFromString(textAt(f, "textureRect")).origin, sizeFromString(textAt(f, "spriteSize")));
                rotated = boolAt(f, "textureRotated");
                offset = pointFromString(textAt(f, "spriteOffset"));
                untrimmed = sizeFromString(textAt(f, "spriteSourceSize"));
                if (auto* aliases = dynamic_cast<Array*>(f->find("aliases"))) {
                    for (Object* alias : *aliases) {
                        auto* aliasName = dynamic_cast<String*>(alias);
                        if (!aliasName) continue;
                        auto* target = new String(name);
                        spriteFrameAliases_->store(target, aliasName->text());
                        target->release();
                    }
                }
                break;
            }
        }

        // Made without the autorelease pool, so the cache's reference is the
        // only one and removeUnusedSpriteFrames sees it at once.
        auto* frame = new SpriteFrame();
        frame->initWithTexture(texture, rect, rotated, offset, untrimmed);
        spriteFrames_->store(frame, name);
        frame->release();
    }
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (frame) spriteFrames_->store(frame, name);
}

SpriteFrame* SpriteFrameCache::spriteFrameByName(const std::string& name) const {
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
    if (!unused.empty()) loadedFiles_.clear();
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    if (spriteFrames_->find(name)) {
        spriteFrames_->erase(name);
    } else if (auto* target = dynamic_cast<String*>(spriteFrameAliases_->find(name))) {
        std::string frameName = target->str();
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

uint32_t SpriteFrameCache::frameCount() const { return spriteFrames_->count(); }

}  // namespace vm
