/*
 * Plays the ending entirely through timed action sequences set up in `init`. The background steps
 * from darkest up to lightest, and the skip hint appears. Each story line darkens into view at its
 * own start time and then lightens away. `lineFinished` counts lines whose sequence ran to the
 * end, and the fourth one calls `onStart(false)`. A natural finish and a Start release therefore
 * share one closing path. `skipping_` lets that path run only once.
 */
#include "game/screens/GameEnd.h"

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/Hide.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Show.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/LayerColor.h"
#include "game/Palette.h"
#include "game/ScreenFlow.h"
#include "game/Sound.h"
#include "game/screens/FadeStep.h"
#include "game/screens/ScreenContent.h"
#include "game/screens/SplashScreen.h"

using namespace vm;

namespace {

// The start times 2, 4, 6 and 8 s stagger the lines two seconds apart, top to bottom.
struct StoryLine {
    const char* text;
    Point position;
    float start;  // seconds until it begins to darken into view
};

const StoryLine lines[] = {
    {"Finally, sunlight!", {5, 140}, 2},
    {"Now, I just have to go back to the camp.", {5, 119}, 4},
    {"But, wait...", {5, 86}, 6},
    {"Where am I?!", {5, 65}, 8},
};

}  // namespace

GameEnd* GameEnd::create() {
    return createWith(new GameEnd(), [](GameEnd& s) { return s.init(); });
}

bool GameEnd::init() {
    if (!BaseLayer::init()) return false;
    LayerColor* background = LayerColor::create();
    if (!background) return false;
    skipHint_ = screencontent::label("Press Start to skip", "miniwhitefont.fnt", 160, kTextAlignmentRight);
    if (!skipHint_) return false;
    closing_ = screencontent::label("THANK YOU FOR PLAYING!", "whitefont.fnt", 150, kTextAlignmentCenter);
    if (!closing_) return false;
    background->setColor(palette::darkest);
    // The layer is fully opaque, so only its tint changes during the fade.
    background->setOpacity(255);
    skipHint_->setAnchorPoint(Point(1, 0));
    // A pixel above the bottom edge, which the "p" would touch.
    skipHint_->setPosition(157, 1);
    skipHint_->setColor(palette::light);
    // The hint is hidden until its own Show action runs at 0.75 s.
    skipHint_->setVisible(false);
    for (int i = 0; i < 4; ++i) {
        // The width of 150 wraps the second, longer line onto more than one row, which is why it
        // sits 21 pixels below the first.
        lines_[i] = screencontent::label(lines[i].text, "whitefont.fnt", 150, kTextAlignmentLeft);
        if (!lines_[i]) return false;
        lines_[i]->setAnchorPoint(Point(0, 1));
        lines_[i]->setPosition(lines[i].position);
        lines_[i]->setColor(palette::lightest);
        lines_[i]->setVisible(false);
    }
    closing_->setPosition(80, 72);
    closing_->setColor(palette::lightest);
    closing_->setVisible(false);
    addChild(background);
    addChild(skipHint_);
    for (LabelBMFont* line : lines_) addChild(line);
    addChild(closing_);

    // Tints land at 0.25 s (dark), 0.5 s (light) and 0.75 s (lightest), turning the black screen
    // to daylight.
    background->runAction(Sequence::create({DelayTime::create(0.25f), fadeStep(palette::dark),
                                            DelayTime::create(0.25f), fadeStep(palette::light),
                                            DelayTime::create(0.25f), fadeStep(palette::lightest)}));
    // The hint appears when the background reaches lightest; its light colour stays readable
    // against it.
    skipHint_->runAction(Sequence::create(DelayTime::create(0.75f), Show::create()));
    // On daylight the text darkens into view; every line lightens away from 11.5 s.
    for (int i = 0; i < 4; ++i) {
        const float start = lines[i].start;
        // Traced for start 2: the line shows in light at 2 s, dark at 2.25 s and darkest at 2.5 s.
        // After the wait of 11 − 2 = 9 s it turns dark at 11.5 s, then light, then lightest (the
        // background colour) at 12 s. The callback fires at 12.25 s. Every line ends at 12.25 s
        // whatever its start.
        lines_[i]->runAction(Sequence::create(
            {DelayTime::create(start), Show::create(), fadeStep(palette::light), DelayTime::create(0.25f),
             fadeStep(palette::dark), DelayTime::create(0.25f), fadeStep(palette::darkest),
             DelayTime::create(11 - start), fadeStep(palette::dark), DelayTime::create(0.25f),
             fadeStep(palette::light), DelayTime::create(0.25f), fadeStep(palette::lightest),
             DelayTime::create(0.25f), CallFunc::create(this, callfunc_callback(&GameEnd::lineFinished))}));
    }
    // The song is played once, not looped.
    sound::playMusic("song_gameend.wav", false);
    return true;
}

void GameEnd::lineFinished() {
    // The fourth finished line acts as a Start release and begins the closing.
    if (++linesDone_ == 4) onStart(false);
}

void GameEnd::onStart(bool pressed) {
    // Presses are ignored. After the first release, further releases and calls return here.
    if (skipping_ || pressed) return;
    skipping_ = true;
    // Stopping the actions also drops every pending `lineFinished` callback, so a skipped line can
    // never reach the counter.
    skipHint_->stopAllActions();
    skipHint_->setVisible(false);
    for (LabelBMFont* line : lines_) {
        line->stopAllActions();
        line->setVisible(false);
    }
    // Timed from this call: the message shows in light at 0.25 s, darkest at 0.75 s, dark at 7.75
    // s and lightest at 8.25 s. The splash screen replaces this layer at 8.5 s.
    closing_->runAction(Sequence::create(
        {DelayTime::create(0.25f), Show::create(), fadeStep(palette::light), DelayTime::create(0.25f),
         fadeStep(palette::dark), DelayTime::create(0.25f), fadeStep(palette::darkest), DelayTime::create(7),
         fadeStep(palette::dark), DelayTime::create(0.25f), fadeStep(palette::light), DelayTime::create(0.25f),
         fadeStep(palette::lightest), DelayTime::create(0.25f),
         CallFunc::create([] { showScreen(SplashScreen::create()); })}));
}
