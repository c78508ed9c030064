/*
 * Shows two logos in turn, each running one action sequence. From `logoStart`, two one-screen
 * `MoveBy` steps bring a logo to the centre (80,72) and then off the bottom. The first logo
 * arrives at 0.45 s and leaves from 2.45 s to 2.7 s. The second arrives over 2.7 to 2.95 s and
 * leaves over 4.95 to 5.2 s. Its sequence then waits 0.2 s and shows the title screen at 5.4 s.
 * Loading `logos.plist` must come before either frame sprite is made.
 */
#include "game/screens/SplashScreen.h"

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/Sequence.h"
#include "engine/render/LayerColor.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "game/Palette.h"
#include "game/ScreenFlow.h"
#include "game/screens/ScreenContent.h"
#include "game/screens/TitleScreen.h"

using namespace vm;

namespace {
// Both logos wait one screen height above the centre, out of view.
constexpr Point logoStart{80, 216};
// 144 is the frame height, so each move shifts a logo exactly one screen.
constexpr Point oneScreenDown{0, -144};
}  // namespace

SplashScreen* SplashScreen::create() {
    return createWith(new SplashScreen(), [](SplashScreen& s) { return s.init(); });
}

bool SplashScreen::init() {
    if (!BaseLayer::init()) return false;
    // Frames can only be found once their sheet is in the sprite-frame cache.
    if (!screencontent::loadSheet("logos.plist")) return false;
    LayerColor* background = LayerColor::create(palette::opaque(palette::darkest));
    if (!background) return false;
    Sprite* first = screencontent::frameSprite("sprint_logo.png", "logos.plist");
    if (!first) return false;
    Sprite* second = screencontent::frameSprite("orv_logo.png", "logos.plist");
    if (!second) return false;
    first->getTexture()->setAliasTexParameters();
    first->setPosition(logoStart);
    second->setPosition(logoStart);
    addChild(background);
    addChild(first);
    addChild(second);

    first->runAction(Sequence::create({DelayTime::create(0.2f), MoveBy::create(0.25f, oneScreenDown),
                                       DelayTime::create(2), MoveBy::create(0.25f, oneScreenDown)}));
    // The 2.7 s wait starts the second logo just as the first finishes leaving.
    second->runAction(Sequence::create({DelayTime::create(2.7f), MoveBy::create(0.25f, oneScreenDown),
                                        DelayTime::create(2), MoveBy::create(0.25f, oneScreenDown),
                                        DelayTime::create(0.2f),
                                        CallFunc::create([] { showScreen(TitleScreen::create()); })}));
    return true;
}
