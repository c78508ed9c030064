/*
 * Builds a level screen that holds only its number and an opaque darkest-shade background over the
 * base layer. create passes initWithLevel, which captures the level number, to createWith.
 */
#include "game/level/Cave.h"

#include "engine/render/LayerColor.h"
#include "game/Palette.h"

using namespace vm;

Cave* Cave::create(int level) {
    return createWith(new Cave(), [level](Cave& cave) { return cave.initWithLevel(level); });
}

bool Cave::initWithLevel(int level) {
    level_ = level;
    if (!BaseLayer::init()) return false;
    LayerColor* background = LayerColor::create(palette::opaque(palette::darkest));
    if (!background) return false;
    addChild(background);
    return true;
}
