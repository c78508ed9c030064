// Sprite sheets from memory: whatever a sheet holds, reading its frames,
// parsing its geometry strings and showing every frame on a sprite (flipped
// both ways) must be safe. No GL context: frames carry no texture, and
// sprites wait for their program until they draw.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/AutoreleasePool.h"
#include "engine/data/DictMaker.h"
#include "engine/data/Dictionary.h"
#include "engine/render/GeometryStrings.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"

using namespace vm;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    pointFromString(text);
    sizeFromString(text);
    rectFromString(text);

    if (Dictionary* sheet = DictMaker::dictionaryFromBytes(text.data(), text.size())) {
        SpriteFrameCache* cache = SpriteFrameCache::shared();
        cache->addSpriteFramesWithDictionary(sheet, nullptr);
        if (auto* frames = dynamic_cast<Dictionary*>(sheet->find("frames"))) {
            for (const Dictionary::Element& e : *frames) {
                SpriteFrame* frame = cache->spriteFrameByName(e.stringKey());
                if (!frame) continue;
                Sprite* sprite = Sprite::createWithSpriteFrame(frame);
                sprite->setFlipX(true);
                sprite->setFlipY(true);
                sprite->setOpacity(100);
                sprite->displayFrame();
            }
        }
        sheet->release();
        SpriteFrameCache::destroyShared();
    }
    AutoreleasePoolStack::destroyShared();
    return 0;
}
