/*
 * Wraps the engine's loaders so that each failure shows a message box naming the unusable file.
 * The caller then gets null or false to pass up out of its own `init`. `reportUnusable` always
 * returns false, so it can end a boolean expression or a `return` directly.
 */
#include "game/screens/ScreenContent.h"

#include "engine/platform/MessageBox.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"

using namespace vm;

namespace screencontent {

bool reportUnusable(const std::string& file) {
    MessageBox::show("Murkhollow", "A game file is missing or damaged: " + file);
    return false;
}

// The cache's own check decides success, and the report only runs when the sheet is not loaded.
bool loadSheet(const char* sheet) {
    SpriteFrameCache* cache = SpriteFrameCache::shared();
    cache->addSpriteFramesWithFile(sheet);
    return cache->isSheetLoaded(sheet) || reportUnusable(sheet);
}

Sprite* frameSprite(const char* frame, const char* sheet) {
    Sprite* sprite = Sprite::createWithSpriteFrameName(frame);
    // The sheet is named alongside the frame, since the frame comes from that sheet's file.
    if (!sprite) reportUnusable(std::string(sheet) + " (its frame " + frame + ")");
    return sprite;
}

Sprite* imageSprite(const char* file) {
    Sprite* sprite = Sprite::create(file);
    if (!sprite) reportUnusable(file);
    return sprite;
}

LabelBMFont* label(const char* text, const char* font, float width, TextHAlignment alignment) {
    LabelBMFont* label = LabelBMFont::create(text, font, width, alignment);
    // The comma expression shows the message, then yields null.
    if (!label) return reportUnusable(font), nullptr;
    // Magnified glyphs sampled smoothly blend their edges into shades off
    // the palette.
    label->getTexture()->setAliasTexParameters();
    return label;
}

}  // namespace screencontent
