#pragma once

#include <cstdint>

#include "game/BaseLayer.h"

// The opening story before level 1: four lines of the hero's thoughts light
// up one after another in the dark (at 1, 3, 5 and 7 s), stay, go dark
// together, and level 1 starts (13.25 s). Releasing Start skips to the level.
//
//   showScreen(Intro::create());
class Intro : public BaseLayer {
public:
    static Intro* create();
    bool init() override;
    std::string traceName() const override { return "Intro"; }

    void onStart(bool pressed) override;

private:
    // A line has gone dark again; after the last one the story is over.
    void lineFinished();

    int32_t linesDone_ = 0;
};
