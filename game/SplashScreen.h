#pragma once

#include "game/BaseLayer.h"

// The first screen: the studio logos slide through the middle of the
// screen one after the other, then the title screen follows. Takes no input.
class SplashScreen : public BaseLayer {
public:
    static SplashScreen* create();
    bool init() override;
    std::string traceName() const override { return "Splash"; }
};
