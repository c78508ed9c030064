#include "game/screens/GameEnd.h"

#include "engine/render/LayerColor.h"
#include "game/Palette.h"

using namespace vm;

GameEnd* GameEnd::create() {
    return createWith(new GameEnd(), [](GameEnd& s) { return s.init(); });
}

bool GameEnd::init() {
    if (!BaseLayer::init()) return false;
    LayerColor* background = LayerColor::create(palette::opaque(palette::darkest));
    if (!background) return false;
    addChild(background);
    return true;
}
