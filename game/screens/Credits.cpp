/*
 * Builds the credits screen from a fixed table of text lines over the menu background, and returns
 * to a new title screen when B is released. `init` preloads the back sound and creates every label
 * before it adds any child. A label or the background that fails to load makes `init` return false
 * before anything has been attached. The back sound is then played by `onButtonB`.
 */
#include "game/screens/Credits.h"

#include <vector>

#include "engine/render/LabelBMFont.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "game/Palette.h"
#include "game/ScreenFlow.h"
#include "game/Sound.h"
#include "game/screens/ScreenContent.h"
#include "game/screens/TitleScreen.h"

using namespace vm;

namespace {

// The style chooses the font, colour and anchor. Headings use the small font in palette light,
// while the title and names use the regular font in lightest. Only the title is left-aligned.
enum class Style { Title, Heading, Name };

struct CreditLine {
    const char* text;
    Style style;
    Point position;
};

// The title hangs from its top left corner, the rest from their top right,
// a pixel clear of the rock border of the background (6 pixels at the sides,
// 5 at the top).
const CreditLine creditLines[] = {
    {"MURKHOLLOW", Style::Title, {7, 139}},
    {"Made for", Style::Heading, {152, 116}},
    {"Retro Sprint", Style::Name, {152, 109}},
    {"Programming, Graphics", Style::Heading, {152, 90}},
    {"SFX, Game Design", Style::Heading, {152, 82}},
    {"Tarrowin", Style::Name, {152, 75}},
    {"Music", Style::Heading, {152, 56}},
    {"Quelmar", Style::Name, {152, 49}},
    {"Special Thanks", Style::Heading, {152, 30}},
    {"Vesperine <3", Style::Name, {152, 23}},
    {"Dornhal", Style::Name, {152, 13}},
};

const char* const backSound = "sfx_cursor_back.wav";

}  // namespace

Credits* Credits::create() {
    return createWith(new Credits(), [](Credits& s) { return s.init(); });
}

bool Credits::init() {
    if (!BaseLayer::init()) return false;
    sound::preload(backSound);
    std::vector<LabelBMFont*> labels;
    for (const CreditLine& line : creditLines) {
        const bool heading = line.style == Style::Heading;
        const bool title = line.style == Style::Title;
        // A width of 150 wraps any line longer than that inside the 160-pixel frame.
        LabelBMFont* label = screencontent::label(line.text, heading ? "miniwhitefont.fnt" : "whitefont.fnt", 150,
                                                  title ? kTextAlignmentLeft : kTextAlignmentRight);
        if (!label) return false;
        // With anchor (1,1), x 152 marks each right-hand line's top right corner, so all of them
        // end at the same edge.
        label->setAnchorPoint(title ? Point(0, 1) : Point(1, 1));
        label->setPosition(line.position);
        label->setColor(heading ? palette::light : palette::lightest);
        labels.push_back(label);
    }
    // The background is created only after every label succeeds, and it is added before them.
    Sprite* background = screencontent::imageSprite("bg_menu.png");
    if (!background) return false;
    background->setAnchorPoint(Point(0, 0));
    background->setPosition(0, 0);
    // This keeps the magnified background sampled sharply, so its pixels stay on the palette.
    background->getTexture()->setAliasTexParameters();

    addChild(background);
    for (LabelBMFont* label : labels) addChild(label);
    // When arriving from the title screen, the song is already playing and carries on without
    // restarting.
    if (!sound::isMusicPlaying()) sound::playMusic("song_title.wav", true);
    return true;
}

void Credits::onButtonB(bool pressed) {
    // Only the release acts; the press itself is ignored.
    if (pressed) return;
    sound::effect(backSound);
    showScreen(TitleScreen::create());
}
