#pragma once

#include "game/BaseLayer.h"

// The first screen, and the one the ending returns to: two logos slide down
// through the middle of the screen one after the other, then the title
// screen follows 5.4 s after the start. Takes no input, so nothing skips it.
//
//   showScreen(SplashScreen::create());
class SplashScreen : public BaseLayer {
public:
    static SplashScreen* create();
    bool init() override;
    std::string traceName() const override { return "Splash"; }
};
