#pragma once

#include <cstdint>

#include "game/BaseLayer.h"

namespace vm {
class LabelBMFont;
class Sprite;
}  // namespace vm

// The main menu, in three states: a blinking "PRESS START" prompt; a menu of
// "Start game" and "Credits"; and a level selector from 1 to the highest
// level reached ("MaxLevel" in the user defaults, at most 12). Level 1 starts
// through the opening story, the others directly. Acts on key releases
// only, so holding a key does nothing until it is let go. Plays the title
// song unless a song is already playing.
//
//   showScreen(TitleScreen::create());
class TitleScreen : public BaseLayer {
public:
    static constexpr int32_t LastLevel = 12;

    static TitleScreen* create();
    bool init() override;
    std::string traceName() const override { return "Title"; }

    // Presses are dropped; releases go to the buttons.
    void handleKey(int32_t keyCode, bool pressed) override;
    void onUp(bool pressed) override;
    void onDown(bool pressed) override;
    void onButtonA(bool pressed) override;
    void onButtonB(bool pressed) override;
    void onStart(bool pressed) override;
    void onSelect(bool pressed) override { onButtonA(pressed); }

    // A stored "MaxLevel" as a selectable level: 1 to 12; nothing sensible
    // stored (absent, zero, negative, not a number) gives 1.
    static int32_t selectableMaxLevel(int32_t stored);

private:
    enum State : int32_t { Prompt = 0, Menu = 1, LevelSelect = 2 };
    enum MenuItem : int32_t { StartGame = 0, CreditsItem = 1 };

    bool buildNodes();
    // Shows the nodes of the current state.
    void refreshTitle();
    void startSelectedLevel();

    vm::LabelBMFont* pressStartLabel_ = nullptr;
    vm::LabelBMFont* startGameLabel_ = nullptr;
    vm::LabelBMFont* creditsLabel_ = nullptr;
    vm::LabelBMFont* levelCaption_ = nullptr;
    vm::LabelBMFont* levelNumberLabel_ = nullptr;
    vm::Sprite* arrowUp_ = nullptr;
    vm::Sprite* arrowDown_ = nullptr;
    int32_t titleState_ = Prompt;
    int32_t menuIndex_ = StartGame;
    int32_t maxLevel_ = 1;
    int32_t selectedLevel_ = 1;
};
