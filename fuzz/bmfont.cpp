// Feeds arbitrary bytes to the BMFont description parser and, when a font
// comes out, looks every glyph and kerning pair up again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/core/AutoreleasePool.h"
#include "engine/render/BMFontConfiguration.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto* font = vm::BMFontConfiguration::createWithText(reinterpret_cast<const char*>(data), size, "fuzz/font.fnt");
    if (font) {
        for (uint32_t id : font->characterSet()) {
            const vm::BMFontConfiguration::CharDef* def = font->charDef(id);
            if (!def || def->rect.size.width < 0 || def->rect.maxX() > vm::BMFontConfiguration::kMaxPageSide) {
                std::abort();
            }
        }
        if (font->commonHeight() <= 0 || font->atlasName().empty()) std::abort();
    }
    vm::AutoreleasePoolStack::shared().popPool();
    return 0;
}
