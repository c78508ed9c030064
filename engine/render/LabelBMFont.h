#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Geometry.h"
#include "engine/render/CascadingRGBA.h"
#include "engine/render/LabelLayout.h"
#include "engine/render/LabelProtocol.h"
#include "engine/render/SpriteBatchNode.h"

namespace vm {

class BMFontConfiguration;

// A text label drawn with a bitmap font: one sprite per character, all in
// one batch on the font's page texture. It wraps words to a maximum line
// width and aligns its lines left, centred or right. Characters the font
// lacks are skipped.
//
// Ownership: retains its font configuration; the character sprites are its
// children (sprites of a longer earlier text stay, hidden).
//
//   LabelBMFont* title = LabelBMFont::create("Press start", "whitefont.fnt", 150, kTextAlignmentCenter);
//   title->setColor(Color3B{255, 247, 123});
//   layer->addChild(title);
//
// A font that cannot be read or whose page image does not load makes
// create return null, with one line on stderr naming the file and the
// problem.
class LabelBMFont : public CascadingRGBA<SpriteBatchNode>, public LabelProtocol {
public:
    // width <= 0: no wrapping.
    static LabelBMFont* create(const std::string& text, const std::string& fntFile, float width = -1,
                               TextHAlignment alignment = kTextAlignmentLeft, Point imageOffset = Point());
    static LabelBMFont* create();
    LabelBMFont() = default;
    ~LabelBMFont() override;

    // No text, no font, no wrapping, left alignment.
    bool init() override;
    bool initWithString(const std::string& text, const std::string& fntFile, float width, TextHAlignment alignment,
                        Point imageOffset);

    // Drops every cached font configuration; labels keep theirs.
    static void purgeCachedData();

    void setString(const std::string& text) override { setString(text, true); }
    virtual void setString(const std::string& text, bool update);
    virtual void setString(const std::u16string& codeUnits, bool update);
    const std::string& getString() const override { return initialTextUTF8_; }
    // The displayed text, line breaks of the wrapping included.
    const std::u16string& getDisplayedText() const { return text_; }
    virtual void updateLabel();
    virtual void setAlignment(TextHAlignment alignment);
    virtual void setWidth(float width);
    virtual void setLineBreakWithoutSpace(bool breakWithoutSpace);
    TextHAlignment getAlignment() const { return alignment_; }
    float getWidth() const { return width_; }
    const std::string& getFntFile() const { return fntFile_; }
    BMFontConfiguration* getConfiguration() const { return configuration_; }

    // The layout depends on these.
    void setAnchorPoint(const Point& p) override;
    void setScale(float s) override;
    void setScaleX(float s) override;
    void setScaleY(float s) override;

    // Colour and opacity as any cascading node; what differs follows.
    void setOpacityModifyRGB(bool value) override;
    bool isOpacityModifyRGB() const override { return opacityModifyRGB_; }
    // The label tints its characters itself; nothing cascades through it.
    bool isCascadeColorEnabled() const override { return false; }
    void setCascadeColorEnabled(bool enabled) override { colors_.cascadeColorEnabled = enabled; }
    bool isCascadeOpacityEnabled() const override { return false; }
    void setCascadeOpacityEnabled(bool enabled) override { colors_.cascadeOpacityEnabled = enabled; }
    void updateDisplayedColor(const Color3B& parentColor) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;

private:
    void createFontChars();
    std::vector<labellayout::GlyphBox> glyphBoxes() const;

    std::u16string text_;
    std::string fntFile_;
    std::u16string initialText_;
    std::string initialTextUTF8_;
    TextHAlignment alignment_ = kTextAlignmentCenter;
    float width_ = -1;
    BMFontConfiguration* configuration_ = nullptr;
    bool lineBreakWithoutSpaces_ = false;
    Point imageOffset_;
    bool opacityModifyRGB_ = false;
};

}  // namespace vm
