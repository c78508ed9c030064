#pragma once

#include "game/BaseLayer.h"

// Who made the game, over the menu background. Releasing B goes back to a
// new title screen; the title song plays on throughout.
//
//   showScreen(Credits::create());
class Credits : public BaseLayer {
public:
    static Credits* create();
    bool init() override;
    std::string traceName() const override { return "Credits"; }

    void onButtonB(bool pressed) override;
};
