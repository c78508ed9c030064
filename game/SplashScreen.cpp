/*
 * Creates the splash screen: create hands a new instance and its init to createWith, and init
 * covers the base layer with an opaque darkest-shade background.
 */
#include "game/SplashScreen.h"

#include "engine/core/Director.h"
#include "engine/render/LayerColor.h"
#include "game/Palette.h"

using namespace vm;

SplashScreen* SplashScreen::create() {
    return createWith(new SplashScreen(), [](SplashScreen& s) { return s.init(); });
}

bool SplashScreen::init() {
    if (!BaseLayer::init()) return false;
    LayerColor* background = LayerColor::create(palette::opaque(palette::darkest));
    if (!background) return false;
    addChild(background);
    return true;
}
