#include "game/screens/Intro.h"

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/Sequence.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/LayerColor.h"
#include "game/Palette.h"
#include "game/ScreenFlow.h"
#include "game/level/Cave.h"
#include "game/screens/FadeStep.h"
#include "game/screens/ScreenContent.h"

using namespace vm;

namespace {

struct StoryLine {
    const char* text;
    Point position;
    float start;  // seconds until it begins to light up
};

// The story teaches the controls in the explorer's words: A (Space) opens
// doors and grabs blocks, pushing and pulling them; Start pauses.
const StoryLine lines[] = {
    {"I should not have left the group. With a key, I could open those doors (A).", {5, 140}, 1},
    {"What a strange cave! These blocks could move...", {5, 107}, 3},
    {"Holding one (A), I can push it ahead, or step back and pull it along.", {5, 86}, 5},
    {"Where am I? I can always stop to think (Start).", {5, 41}, 7},
};

}  // namespace

Intro* Intro::create() {
    return createWith(new Intro(), [](Intro& s) { return s.init(); });
}

bool Intro::init() {
    if (!BaseLayer::init()) return false;
    LayerColor* background = LayerColor::create(palette::opaque(palette::darkest));
    LabelBMFont* skipHint = screencontent::label("Press Start to skip", "miniwhitefont.fnt", 160, kTextAlignmentRight);
    if (!background || !skipHint) return false;
    skipHint->setAnchorPoint(Point(1, 0));
    // A pixel above the bottom edge, which the "p" would touch.
    skipHint->setPosition(157, 1);
    skipHint->setColor(palette::dark);

    LabelBMFont* labels[4] = {};
    for (int i = 0; i < 4; ++i) {
        labels[i] = screencontent::label(lines[i].text, "whitefont.fnt", 150, kTextAlignmentLeft);
        if (!labels[i]) return false;
        labels[i]->setAnchorPoint(Point(0, 1));
        labels[i]->setPosition(lines[i].position);
        // The colour of the background: there, but not yet seen.
        labels[i]->setColor(palette::darkest);
    }
    addChild(background);
    addChild(skipHint);
    for (LabelBMFont* label : labels) addChild(label);

    // Every line goes dark at 12.5 s, however late it lit up.
    for (int i = 0; i < 4; ++i) {
        const float start = lines[i].start;
        labels[i]->runAction(Sequence::create(
            {DelayTime::create(start), fadeStep(palette::dark), DelayTime::create(0.25f), fadeStep(palette::light),
             DelayTime::create(0.25f), fadeStep(palette::lightest), DelayTime::create(12 - start),
             fadeStep(palette::light), DelayTime::create(0.25f), fadeStep(palette::dark), DelayTime::create(0.25f),
             fadeStep(palette::darkest), DelayTime::create(0.25f),
             CallFunc::create(this, callfunc_callback(&Intro::lineFinished))}));
    }
    return true;
}

void Intro::lineFinished() {
    if (++linesDone_ == 4) onStart(false);
}

void Intro::onStart(bool pressed) {
    if (pressed) return;
    showScreen(Cave::create(1));
}
