#pragma once

#include <cstdint>

#include "game/BaseLayer.h"

namespace vm {
class LabelBMFont;
}

// The closing story after the last level: the dark brightens to daylight,
// four lines fade in and out, then "THANK YOU FOR PLAYING!" shows for a
// while and the game starts over at the splash screen. Releasing Start skips
// the lines (once; later releases change nothing). The ending song plays on
// into the splash screen.
//
//   showScreen(GameEnd::create());
class GameEnd : public BaseLayer {
public:
    static GameEnd* create();
    bool init() override;
    std::string traceName() const override { return "GameEnd"; }

    void onStart(bool pressed) override;

private:
    void lineFinished();

    vm::LabelBMFont* skipHint_ = nullptr;
    vm::LabelBMFont* lines_[4] = {};
    vm::LabelBMFont* closing_ = nullptr;
    int32_t linesDone_ = 0;
    bool skipping_ = false;
};
