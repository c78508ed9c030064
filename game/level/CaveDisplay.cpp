// The level's dark background, the key display at the right edge, and the
// overlay that is first the title card and later the pause screen with its
// three-item menu.
#include <cstdio>

#include "engine/render/LabelBMFont.h"
#include "engine/render/LayerColor.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "game/Palette.h"
#include "game/ScreenFlow.h"
#include "game/Sound.h"
#include "game/level/Cave.h"

using namespace vm;

namespace {

// Labels get this width so their centring spans the whole screen, and the display background is
// anchored at this x so that it hugs the right edge.
constexpr float kScreenWidth = 160;

// A centred label tinted like every label of the game; null (with the
// font's message on stderr) when the font cannot be read.
LabelBMFont* labelOf(const std::string& text, const char* font, float width) {
    LabelBMFont* label = LabelBMFont::create(text, font, width, kTextAlignmentCenter);
    if (label) label->setColor(palette::light);
    return label;
}

// Returns null when the frame is missing, so buildDisplay can test every node once before it
// touches any of them.
Sprite* spriteOf(const char* frame, Point anchor, Point position) {
    Sprite* sprite = Sprite::createWithSpriteFrameName(frame);
    if (!sprite) return nullptr;
    sprite->setAnchorPoint(anchor);
    sprite->setPosition(position);
    return sprite;
}

// Only nodes that carry a texture are switched to nearest-pixel filtering, so their pixel art is
// not blurred when scaled; other nodes are left as they are.
void sharpen(Node* node) {
    if (auto* texture = dynamic_cast<TextureProtocol*>(node))
        if (texture->getTexture()) texture->getTexture()->setAliasTexParameters();
}

}  // namespace

// Every node is created first and checked for null in one test; nothing is positioned or parented
// until all of them exist, so a missing font or frame leaves nothing half-built.
bool Cave::buildDisplay() {
    background_ = LayerColor::create(palette::opaque(palette::darkest));
    // Anchor (1, 0) at (160, 0) puts the background's bottom-right corner on the screen's
    // bottom-right corner.
    displayBackground_ = spriteOf("hudbg.png", Point(1, 0), Point(kScreenWidth, 0));
    // This position is relative to the display background, because the icon is added as its child
    // further down.
    Sprite* keyIcon = spriteOf("key.png", Point(1, 1), Point(15, 140));
    // Empty until showKeyCount fills it in.
    keyLabel_ = labelOf("", "miniwhitefont.fnt", 15);
    overlay_ = LayerColor::create(palette::opaque(palette::darkest));
    char title[32];
    // "%03d" pads to three digits: level 7 reads "Level 007".
    std::snprintf(title, sizeof title, "Level %03d", level_);
    LabelBMFont* levelTitle = labelOf(title, "whitefont.fnt", kScreenWidth);
    pausedLabel_ = labelOf("Paused", "miniwhitefont.fnt", kScreenWidth);
    resumeLabel_ = labelOf("Resume", "whitefont.fnt", kScreenWidth);
    restartLabel_ = labelOf("Restart level", "whitefont.fnt", kScreenWidth);
    exitLabel_ = labelOf("Exit", "whitefont.fnt", kScreenWidth);
    // At x 80, half of the screen width, the up arrow sits on y 34 and the down arrow hangs from y
    // 26, bracketing the menu item centred at y 30.
    arrowUp_ = spriteOf("arrowup.png", Point(0.5f, 0), Point(80, 34));
    arrowDown_ = spriteOf("arrowdown.png", Point(0.5f, 1), Point(80, 26));
    if (!background_ || !displayBackground_ || !keyIcon || !keyLabel_ || !overlay_ || !levelTitle || !pausedLabel_ ||
        !resumeLabel_ || !restartLabel_ || !exitLabel_ || !arrowUp_ || !arrowDown_) {
        reportUnusable("the display's sprite frames or fonts cannot be read");
        return false;
    }

    sharpen(displayBackground_);
    keyLabel_->setPosition(Point(8, 119));
    sharpen(keyLabel_);
    displayBackground_->addChild(keyIcon);
    displayBackground_->addChild(keyLabel_);

    levelTitle->setAnchorPoint(Point(0.5f, 0.5f));
    levelTitle->setPosition(Point(80, 72));
    pausedLabel_->setAnchorPoint(Point(0.5f, 0.5f));
    pausedLabel_->setPosition(Point(80, 86));
    // Hidden while the overlay serves as the title card.
    pausedLabel_->setVisible(false);
    for (LabelBMFont* item : {resumeLabel_, restartLabel_, exitLabel_}) {
        item->setAnchorPoint(Point(0.5f, 0.5f));
        // All three items share one spot; refreshPauseMenu shows only one of them at a time.
        item->setPosition(Point(80, 30));
        sharpen(item);
    }
    // "Exit" shows with the up arrow alone: a pixel of space below it, over
    // the "i" and "t".
    exitLabel_->setAnchorPoint(Point(0.5f, 0.6f));
    sharpen(arrowUp_);
    // The list's type is spelled out because labels and sprites mixed in braces give no single
    // element type.
    for (Node* child : std::initializer_list<Node*>{levelTitle, pausedLabel_, resumeLabel_, restartLabel_, exitLabel_,
                                                   arrowUp_, arrowDown_})
        overlay_->addChild(child);
    return true;
}

void Cave::showKeyCount() {
    char text[32];
    // Two lines in the 15-point-wide label: a count of 3 shows "x" above "3".
    std::snprintf(text, sizeof text, "x\n%i", state_.keyCount);
    keyLabel_->setString(text);
}

// Everything is hidden first, so an unpaused level shows no item. Paused, item 0 shows only the
// down arrow, item 2 only the up arrow, and item 1 both.
void Cave::refreshPauseMenu() {
    for (Node* node : std::initializer_list<Node*>{resumeLabel_, restartLabel_, exitLabel_, arrowUp_, arrowDown_})
        node->setVisible(false);
    if (!state_.paused) return;
    menuLabel(state_.menuIndex)->setVisible(true);
    arrowUp_->setVisible(state_.menuIndex > 0);
    arrowDown_->setVisible(state_.menuIndex < 2);
}

// Any index other than 0 or 1 yields the Exit label.
LabelBMFont* Cave::menuLabel(int index) const {
    switch (index) {
        case 0: return resumeLabel_;
        case 1: return restartLabel_;
        default: return exitLabel_;
    }
}

void Cave::leaveToTitle() {
    leaving_ = true;
    showScreen(makeTitleScreen());
}
