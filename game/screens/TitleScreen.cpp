#include "game/screens/TitleScreen.h"

#include "engine/render/LayerColor.h"
#include "game/Palette.h"

using namespace vm;

TitleScreen* TitleScreen::create() {
    return createWith(new TitleScreen(), [](TitleScreen& s) { return s.init(); });
}

bool TitleScreen::init() {
    if (!BaseLayer::init()) return false;
    LayerColor* background = LayerColor::create(palette::opaque(palette::darkest));
    if (!background) return false;
    addChild(background);
    return true;
}
