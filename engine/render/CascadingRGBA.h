#pragma once

#include "engine/render/ColorCascade.h"
#include "engine/render/RGBAProtocol.h"

namespace vm {

// The RGBAProtocol of a node class Base kept in a ColorCascade: colour and
// opacity that cascade to the children by its rules. NodeRGBA and LayerRGBA
// are this over Node and over Layer; opacity never modifies the colour.
//
//   class NodeRGBA : public CascadingRGBA<Node> { ... };
template <typename Base>
class CascadingRGBA : public Base, public RGBAProtocol {
public:
    void setColor(const Color3B& color) override { colors_.setColor(*this, *this, color); }
    const Color3B& getColor() const override { return colors_.realColor; }
    const Color3B& getDisplayedColor() const override { return colors_.displayedColor; }
    uint8_t getDisplayedOpacity() const override { return colors_.displayedOpacity; }
    uint8_t getOpacity() const override { return colors_.realOpacity; }
    void setOpacity(uint8_t opacity) override { colors_.setOpacity(*this, *this, opacity); }
    void setOpacityModifyRGB(bool) override {}
    bool isOpacityModifyRGB() const override { return false; }
    bool isCascadeColorEnabled() const override { return colors_.cascadeColorEnabled; }
    void setCascadeColorEnabled(bool enabled) override { colors_.cascadeColorEnabled = enabled; }
    void updateDisplayedColor(const Color3B& parentColor) override { colors_.updateDisplayedColor(*this, parentColor); }
    bool isCascadeOpacityEnabled() const override { return colors_.cascadeOpacityEnabled; }
    void setCascadeOpacityEnabled(bool enabled) override { colors_.cascadeOpacityEnabled = enabled; }
    void updateDisplayedOpacity(uint8_t parentOpacity) override { colors_.updateDisplayedOpacity(*this, parentOpacity); }

protected:
    ColorCascade colors_;
};

}  // namespace vm
