/*
 * Turns UTF-8 text and a bitmap font file into a batch of character sprites. initWithString loads
 * the font and its page texture and checks every glyph rectangle against the page, then sets
 * colour defaults and stores the text. Setting text with update true records it and runs
 * updateLabel: that lays out the original text, rewraps it to width_ when width_ is positive and
 * lays that out, then shifts the lines for alignment. Placement, wrapping and shifting come from
 * labellayout. This file maps placed glyphs onto sprites tagged by character index, reusing them
 * from one text to the next. Every setter that changes the layout calls updateLabel again.
 */
#include "engine/render/LabelBMFont.h"

#include <algorithm>

#include "engine/core/Director.h"
#include "engine/data/LoadError.h"
#include "engine/render/BMFontConfiguration.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace vm {

LabelBMFont* LabelBMFont::create(const std::string& text, const std::string& fntFile, float width,
                                 TextHAlignment alignment, Point imageOffset) {
    return createWith(new LabelBMFont, [&](LabelBMFont& label) {
        return label.initWithString(text, fntFile, width, alignment, imageOffset);
    });
}

LabelBMFont* LabelBMFont::create() {
    return createWith(new LabelBMFont, [](LabelBMFont& label) { return label.init(); });
}

LabelBMFont::~LabelBMFont() { releaseAndNull(configuration_); }

void LabelBMFont::purgeCachedData() { BMFontConfiguration::purgeCachedData(); }

// An empty font path makes a label with no configuration and a blank texture.
bool LabelBMFont::init() { return initWithString("", "", -1, kTextAlignmentLeft, Point()); }

bool LabelBMFont::initWithString(const std::string& text, const std::string& fntFile, float width,
                                 TextHAlignment alignment, Point imageOffset) {
    Texture2D* texture = nullptr;
    if (!fntFile.empty()) {
        BMFontConfiguration* font = BMFontConfiguration::configurationForFile(fntFile);
        if (!font) return false;
        texture = TextureCache::shared()->addImage(font->atlasName());
        if (!texture) {
            reportLoadError(fntFile, "page image \"%s\" cannot be loaded", font->atlasName().c_str());
            return false;
        }
        // Glyphs must lie inside the page: texture coordinates past it would
        // show whatever the sampler repeats.
        const Size page = texture->getContentSizeInPixels();
        for (const auto& entry : font->fontDefs()) {
            const Rect& r = entry.second.rect;
            // Rectangles are offset by imageOffset and compared in page pixels. For example, maxX
            // 250 with an offset of 10 on a 256-pixel page gives 260, so init fails.
            if (r.maxX() + imageOffset.x > page.width || r.maxY() + imageOffset.y > page.height ||
                r.minX() + imageOffset.x < 0 || r.minY() + imageOffset.y < 0) {
                reportLoadError(fntFile, "char %u lies outside the %.0f x %.0f page image \"%s\"", entry.first,
                                page.width, page.height, font->atlasName().c_str());
                return false;
            }
        }
        // Assigned only after every check passes, so a failed init keeps no font.
        assignRetained(configuration_, font);
        fntFile_ = fntFile;
    } else {
        texture = static_cast<Texture2D*>((new Texture2D)->autorelease());
    }
    // The batch starts with capacity for one sprite per byte of the initial text.
    if (!SpriteBatchNode::initWithTexture(texture, uint32_t(text.size()))) return false;

    width_ = width;
    alignment_ = alignment;
    colors_.displayedOpacity = colors_.realOpacity = 255;
    colors_.displayedColor = colors_.realColor = Color3B{255, 255, 255};
    colors_.cascadeColorEnabled = colors_.cascadeOpacityEnabled = true;
    setContentSize(Size(0, 0));
    // Sprites created later in createFontChars copy this flag.
    opacityModifyRGB_ = getTexture()->hasPremultipliedAlpha();
    // Calls the base class directly: the override would run updateLabel before imageOffset_ and
    // the text are set.
    SpriteBatchNode::setAnchorPoint(Point(0.5f, 0.5f));
    imageOffset_ = imageOffset;
    setString(text, true);
    return true;
}

void LabelBMFont::setString(const std::string& text, bool update) {
    // Only calls with update true change getString; the internal relayouts pass false with wrapped
    // text.
    if (update) initialTextUTF8_ = text;
    setString(labellayout::utf8ToCodeUnits(text), update);
}

void LabelBMFont::setString(const std::u16string& codeUnits, bool update) {
    if (update) {
        initialText_ = codeUnits;
        // The layout of the new text is made by updateLabel.
        updateLabel();
        return;
    }
    text_ = codeUnits;
    // All sprites are hidden first, and createFontChars shows again those whose tag matches a
    // placed glyph. Sprites of characters past the text, or missing from the font, stay hidden.
    for (uint32_t i = 0; i < getChildrenCount(); ++i) childAt(i)->setVisible(false);
    createFontChars();
}

void LabelBMFont::createFontChars() {
    if (!configuration_ || text_.empty()) return;
    const labellayout::GlyphRun run = labellayout::placeGlyphs(*configuration_, text_, imageOffset_);
    // A scale factor of zero or less counts as 1, so the divisions below never divide by zero.
    const float scale = Director::shared()->getContentScaleFactor() > 0 ? Director::shared()->getContentScaleFactor()
                                                                         : 1.0f;
    for (const labellayout::Glyph& glyph : run.glyphs) {
        // The glyph rectangle is in page pixels and becomes points by dividing by the scale.
        const Rect rect(glyph.rect.origin.x / scale, glyph.rect.origin.y / scale, glyph.rect.size.width / scale,
                        glyph.rect.size.height / scale);
        // Sprites are found by tag, which is the character index, so index i reuses the sprite the
        // previous text had there and only its rectangle and position change.
        auto* sprite = dynamic_cast<Sprite*>(getChildByTag(glyph.tag));
        if (sprite) {
            sprite->setVisible(true);
        } else {
            sprite = new Sprite;
            sprite->initWithTexture(getTexture(), rect);
            // The tag serves as z order too, and the creation reference is dropped once the sprite
            // is a child.
            addChild(sprite, glyph.tag, glyph.tag);
            sprite->release();
            sprite->setOpacityModifyRGB(opacityModifyRGB_);
            sprite->updateDisplayedColor(colors_.displayedColor);
            sprite->updateDisplayedOpacity(colors_.displayedOpacity);
        }
        sprite->setTextureRect(rect, false, rect.size);
        sprite->setPosition(glyph.position * (1 / scale));
    }
    setContentSize(Size(run.contentSize.width / scale, run.contentSize.height / scale));
}

std::vector<labellayout::GlyphBox> LabelBMFont::glyphBoxes() const {
    // One box per code unit, so indexes match text_; characters without a visible sprite keep
    // present false.
    std::vector<labellayout::GlyphBox> boxes(text_.size());
    for (uint32_t i = 0; i < getChildrenCount(); ++i) {
        Node* child = childAt(i);
        const int32_t tag = child->getTag();
        // Skips hidden sprites left from a longer earlier text and tags outside the text.
        if (!child->isVisible() || tag < 0 || size_t(tag) >= boxes.size()) continue;
        boxes[size_t(tag)] = {true, child->getPosition().x, child->getContentSize().width, child->getAnchorPoint().x};
    }
    return boxes;
}

void LabelBMFont::updateLabel() {
    // Lays out the unwrapped text first, so that wrap measures fresh positions.
    setString(initialText_, false);
    if (width_ > 0) {
        std::u16string lines =
            labellayout::wrap(text_, glyphBoxes(), getScaleX(), width_, lineBreakWithoutSpaces_);
        // Lays out again with the inserted line breaks, so text_ and the sprites match the wrapped
        // lines.
        setString(lines, false);
    }
    if (alignment_ != kTextAlignmentLeft) {
        const std::vector<float> shifts =
            labellayout::alignmentShifts(text_, glyphBoxes(), getContentSize().width, alignment_);
        for (uint32_t i = 0; i < getChildrenCount(); ++i) {
            Node* child = childAt(i);
            const int32_t tag = child->getTag();
            // createFontChars has reset every position above, so shifts never accumulate across
            // calls.
            if (!child->isVisible() || tag < 0 || size_t(tag) >= shifts.size() || shifts[size_t(tag)] == 0) continue;
            child->setPosition(child->getPosition() + Point(shifts[size_t(tag)], 0));
        }
    }
}

void LabelBMFont::setAlignment(TextHAlignment alignment) {
    alignment_ = alignment;
    updateLabel();
}

void LabelBMFont::setWidth(float width) {
    width_ = width;
    updateLabel();
}

void LabelBMFont::setLineBreakWithoutSpace(bool breakWithoutSpace) {
    lineBreakWithoutSpaces_ = breakWithoutSpace;
    updateLabel();
}

void LabelBMFont::setAnchorPoint(const Point& p) {
    // An unchanged anchor skips the relayout.
    if (p == getAnchorPoint()) return;
    SpriteBatchNode::setAnchorPoint(p);
    updateLabel();
}

void LabelBMFont::setScale(float s) {
    SpriteBatchNode::setScale(s);
    updateLabel();
}

void LabelBMFont::setScaleX(float s) {
    SpriteBatchNode::setScaleX(s);
    updateLabel();
}

void LabelBMFont::setScaleY(float s) {
    SpriteBatchNode::setScaleY(s);
    updateLabel();
}

void LabelBMFont::setOpacityModifyRGB(bool value) {
    opacityModifyRGB_ = value;
    for (uint32_t i = 0; i < getChildrenCount(); ++i) {
        if (auto* child = dynamic_cast<RGBAProtocol*>(childAt(i))) child->setOpacityModifyRGB(value);
    }
}

void LabelBMFont::updateDisplayedColor(const Color3B& parentColor) {
    const Color3B& real = colors_.realColor;
    // For example, real 200 under a parent colour of 128 gives 200 × 128 / 255 = 100.4, stored as
    // 100.
    colors_.displayedColor = Color3B{uint8_t(real.r * parentColor.r / 255.0), uint8_t(real.g * parentColor.g / 255.0),
                                     uint8_t(real.b * parentColor.b / 255.0)};
    for (uint32_t i = 0; i < getChildrenCount(); ++i) {
        // Each sprite receives the label's own displayed colour directly; the same applies to
        // opacity below.
        if (auto* child = dynamic_cast<RGBAProtocol*>(childAt(i))) child->updateDisplayedColor(colors_.displayedColor);
    }
}

void LabelBMFont::updateDisplayedOpacity(uint8_t parentOpacity) {
    colors_.displayedOpacity = uint8_t(colors_.realOpacity * parentOpacity / 255.0);
    for (uint32_t i = 0; i < getChildrenCount(); ++i) {
        if (auto* child = dynamic_cast<RGBAProtocol*>(childAt(i))) child->updateDisplayedOpacity(colors_.displayedOpacity);
    }
}

}  // namespace vm
