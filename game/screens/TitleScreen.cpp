/*
 * A title screen with three states. `Prompt` shows a blinking PRESS START. `Menu` shows one item
 * at a time: Start game or Credits, with one arrow. `LevelSelect` shows "Level NNN" with arrows.
 * Each input handler changes `titleState_`, `menuIndex_` or `selectedLevel_` and then calls
 * `refreshTitle`. That call hides every node, shows the ones for the current state and passes the
 * state to `setButtonState`. The highest selectable level comes from the stored "MaxLevel". The
 * screen leaves for Credits, for Intro (level 1) or for a Cave of the chosen level.
 */
#include "game/screens/TitleScreen.h"

#include <algorithm>
#include <cstdio>

#include "engine/actions/DelayTime.h"
#include "engine/actions/Hide.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Show.h"
#include "engine/data/UserDefault.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteBatchNode.h"
#include "engine/render/Texture2D.h"
#include "game/Palette.h"
#include "game/ScreenFlow.h"
#include "game/Sound.h"
#include "game/level/Cave.h"
#include "game/screens/Credits.h"
#include "game/screens/Intro.h"
#include "game/screens/ScreenContent.h"

using namespace vm;

namespace {
const char* const font = "whitefont.fnt";
const char* const selectSound = "sfx_cursor_select.wav";
const char* const moveSound = "sfx_cursor_move.wav";
const char* const backSound = "sfx_cursor_back.wav";
}  // namespace

TitleScreen* TitleScreen::create() {
    return createWith(new TitleScreen(), [](TitleScreen& s) { return s.init(); });
}

// Stored values below 1 become 1, and values above `LastLevel` become `LastLevel`.
int32_t TitleScreen::selectableMaxLevel(int32_t stored) { return std::clamp(stored, 1, LastLevel); }

bool TitleScreen::init() {
    if (!BaseLayer::init()) return false;
    sound::preload(backSound);
    sound::preload(moveSound);
    sound::preload(selectSound);
    // `buildNodes` makes frame sprites from both sheets, so they must already be cached.
    if (!screencontent::loadSheet("logos.plist") || !screencontent::loadSheet("chars.plist")) return false;
    if (!buildNodes()) return false;

    titleState_ = Prompt;
    menuIndex_ = StartGame;
    // When nothing has been saved yet, the default of 1 allows only level 1.
    maxLevel_ = selectableMaxLevel(UserDefault::shared()->intFor("MaxLevel", 1));
    // Level select opens on the furthest level reached.
    selectedLevel_ = maxLevel_;
    refreshTitle();
    if (!sound::isMusicPlaying()) sound::playMusic("song_title.wav", true);
    return true;
}

bool TitleScreen::buildNodes() {
    // One message for the first file that fails, not one per node built from it.
    Sprite* background = screencontent::imageSprite("bg_menu.png");
    if (!background) return false;
    Sprite* logo = screencontent::frameSprite("game_logo.png", "logos.plist");
    if (!logo) return false;
    // Each label is stored and tested in one step. The first failure returns false with its own
    // message, and anything already built stays unattached.
    if (!(pressStartLabel_ = screencontent::label("PRESS START", font, 160, kTextAlignmentCenter))) return false;
    if (!(startGameLabel_ = screencontent::label("Start game", font, 160, kTextAlignmentCenter))) return false;
    if (!(creditsLabel_ = screencontent::label("Credits", font, 160, kTextAlignmentCenter))) return false;
    if (!(levelCaption_ = screencontent::label("Level", font, 78, kTextAlignmentRight))) return false;
    if (!(levelNumberLabel_ = screencontent::label("1", font, 78, kTextAlignmentLeft))) return false;
    // The arrows are drawn through this batch node on chars.png, so they must be frames of that
    // texture.
    SpriteBatchNode* arrows = SpriteBatchNode::create("chars.png", 29);
    // `reportUnusable` returns false, which becomes this method's result.
    if (!arrows) return screencontent::reportUnusable("chars.png");
    if (!(arrowUp_ = screencontent::frameSprite("arrowup.png", "chars.plist"))) return false;
    if (!(arrowDown_ = screencontent::frameSprite("arrowdown.png", "chars.plist"))) return false;

    background->setAnchorPoint(Point(0, 0));
    background->setPosition(0, 0);
    logo->setPosition(80, 103);
    pressStartLabel_->setPosition(80, 30);
    pressStartLabel_->setColor(palette::lightest);
    for (LabelBMFont* item : {startGameLabel_, creditsLabel_}) {
        item->setPosition(80, 30);
        item->setColor(palette::light);
    }
    // Each item shows with one arrow, on the side away from it: a pixel of
    // space between them, where "g" hangs down and "d" and "i" reach up.
    startGameLabel_->setAnchorPoint(Point(0.5f, 0.3f));
    creditsLabel_->setAnchorPoint(Point(0.5f, 0.6f));
    levelCaption_->setAnchorPoint(Point(1, 0.5f));
    levelCaption_->setPosition(78, 30);
    levelCaption_->setColor(palette::light);
    levelNumberLabel_->setAnchorPoint(Point(0, 0.5f));
    levelNumberLabel_->setPosition(82, 30);
    levelNumberLabel_->setColor(palette::light);
    arrowUp_->setAnchorPoint(Point(0.5f, 0));
    arrowDown_->setAnchorPoint(Point(0.5f, 1));
    // Labels share their font's page and the arrows their sheet's texture,
    // so the other labels and the down arrow are drawn sharp as well.
    for (Texture2D* texture : {background->getTexture(), logo->getTexture(), pressStartLabel_->getTexture(),
                               startGameLabel_->getTexture(), arrowUp_->getTexture()})
        texture->setAliasTexParameters();

    addChild(background);
    addChild(logo);
    addChild(pressStartLabel_);
    addChild(startGameLabel_);
    addChild(creditsLabel_);
    addChild(levelCaption_);
    addChild(levelNumberLabel_);
    arrows->addChild(arrowUp_);
    arrows->addChild(arrowDown_);
    addChild(arrows);
    return true;
}

void TitleScreen::refreshTitle() {
    // Stopping the blink first means a pending Show cannot reveal the prompt in another state. It
    // also keeps a re-entered Prompt from stacking a second blink loop.
    pressStartLabel_->stopAllActions();
    for (Node* node : {static_cast<Node*>(pressStartLabel_), static_cast<Node*>(startGameLabel_),
                       static_cast<Node*>(creditsLabel_), static_cast<Node*>(levelCaption_),
                       static_cast<Node*>(levelNumberLabel_), static_cast<Node*>(arrowUp_),
                       static_cast<Node*>(arrowDown_)})
        node->setVisible(false);

    switch (titleState_) {
        case Prompt:
            pressStartLabel_->setVisible(true);
            // The prompt stays visible for 3 s, hides for 0.3 s, and repeats.
            pressStartLabel_->runAction(RepeatForever::create(
                Sequence::create({DelayTime::create(3), Hide::create(), DelayTime::create(0.3f), Show::create()})));
            break;
        case Menu:
            // The arrows sit 4 pixels above and below the item's centre line at y 30.
            arrowUp_->setPosition(80, 34);
            arrowDown_->setPosition(80, 26);
            if (menuIndex_ == StartGame) {
                startGameLabel_->setVisible(true);
                arrowDown_->setVisible(true);
            } else {
                creditsLabel_->setVisible(true);
                arrowUp_->setVisible(true);
            }
            break;
        case LevelSelect:
            // x 91 puts the arrows over the number, which starts at x 82.
            arrowUp_->setPosition(91, 34);
            arrowDown_->setPosition(91, 26);
            levelCaption_->setVisible(true);
            levelNumberLabel_->setVisible(true);
            // Up lowers the level, so each arrow shows only where a move is possible.
            arrowUp_->setVisible(selectedLevel_ > 1);
            arrowDown_->setVisible(selectedLevel_ < maxLevel_);
            break;
        default:
            break;
    }
    char number[16];
    // The number is zero-padded to three digits: level 7 shows "007". It is refreshed in every
    // state, so it is already current when LevelSelect opens.
    std::snprintf(number, sizeof number, "%03d", selectedLevel_);
    levelNumberLabel_->setString(number);
    // Each state is a menu of its own: a key pressed in another is let go
    // without effect.
    setButtonState(titleState_);
}

void TitleScreen::handleKey(int32_t keyCode, bool pressed) {
    // Presses never reach the dispatcher; only releases do. This is why the handlers below ignore
    // `pressed`.
    if (!pressed) BaseLayer::handleKey(keyCode, false);
}

void TitleScreen::onStart(bool pressed) {
    // Start opens the menu from the prompt; in the other states it acts as A.
    if (titleState_ == Prompt) {
        titleState_ = Menu;
        menuIndex_ = StartGame;
        sound::effect(selectSound);
        refreshTitle();
    } else {
        onButtonA(pressed);
    }
}

void TitleScreen::onButtonA(bool pressed) {
    (void)pressed;
    if (titleState_ == Menu) {
        sound::effect(selectSound);
        if (menuIndex_ == StartGame) {
            titleState_ = LevelSelect;
            // With only level 1 reached there is nothing to choose.
            if (maxLevel_ == 1) {
                // With `maxLevel_` at 1 the recursive call runs in `LevelSelect` and starts level
                // 1 through Intro. That inner call has already refreshed, so this one returns
                // early.
                onButtonA(false);
                return;
            }
        } else {
            // This layer still refreshes below after the Credits screen has been requested.
            showScreen(Credits::create());
        }
    } else if (titleState_ == LevelSelect) {
        sound::effect(selectSound);
        startSelectedLevel();
    }
    refreshTitle();
}

void TitleScreen::startSelectedLevel() {
    // The title song stops here. Going to Credits leaves it playing.
    sound::stopMusic();
    // Level 1 goes through the Intro, which itself starts Cave 1.
    if (selectedLevel_ == 1)
        showScreen(Intro::create());
    else
        showScreen(Cave::create(selectedLevel_));
}

void TitleScreen::onButtonB(bool pressed) {
    (void)pressed;
    if (titleState_ == Menu) {
        sound::effect(backSound);
        titleState_ = Prompt;
        // Resetting `menuIndex_` makes the menu reopen on Start game.
        menuIndex_ = StartGame;
    } else if (titleState_ == LevelSelect) {
        sound::effect(backSound);
        titleState_ = Menu;
        menuIndex_ = StartGame;
    }
    refreshTitle();
}

void TitleScreen::onUp(bool pressed) {
    (void)pressed;
    if (titleState_ == Menu) {
        // The index moves first and is clamped back at the end, so the move sound plays only on a
        // real change.
        if (--menuIndex_ < StartGame)
            menuIndex_ = StartGame;
        else
            sound::effect(moveSound);
    } else if (titleState_ == LevelSelect) {
        // The level stays between 1 and `maxLevel_`; at 1 another Up changes nothing and stays
        // silent.
        if (--selectedLevel_ < 1)
            selectedLevel_ = 1;
        else
            sound::effect(moveSound);
    }
    refreshTitle();
}

void TitleScreen::onDown(bool pressed) {
    (void)pressed;
    if (titleState_ == Menu) {
        if (++menuIndex_ > CreditsItem)
            menuIndex_ = CreditsItem;
        else
            sound::effect(moveSound);
    } else if (titleState_ == LevelSelect) {
        // At `maxLevel_` another Down is undone without a sound.
        if (++selectedLevel_ > maxLevel_)
            selectedLevel_ = maxLevel_;
        else
            sound::effect(moveSound);
    }
    refreshTitle();
}
