/*
 * Applies the colour and opacity cascade. A setter stores the real value. With cascading on, it
 * then fetches the parent's displayed value and recomputes its own through the virtual update.
 * That update scales each channel and, while cascading stays on, recurses into every RGBA child.
 * Other children and their subtrees are not visited.
 */
#include "engine/render/ColorCascade.h"

#include "engine/render/Node.h"
#include "engine/render/RGBAProtocol.h"

namespace vm {

namespace {

// Truncates toward zero, as the channel arithmetic is done in double.
uint8_t scaled(uint8_t real, uint8_t parent) { return static_cast<uint8_t>(real * parent / 255.0); }

// Null-safe. Nodes without RGBAProtocol come back null and are skipped by the callers.
RGBAProtocol* asRGBA(Node* node) { return node ? dynamic_cast<RGBAProtocol*>(node) : nullptr; }

}  // namespace

void ColorCascade::setColor(Node& owner, RGBAProtocol& self, const Color3B& color) {
    realColor = displayedColor = color;
    if (!cascadeColorEnabled) return;
    // White stays the parent colour when the parent is not RGBA or does not cascade, so scaling by
    // 255 leaves the displayed colour equal to the real one. For example, real 200 under a
    // displayed parent 128 shows 200 × 128 / 255 = 100.39, truncated to 100.
    Color3B parentColor;
    RGBAProtocol* parent = asRGBA(owner.getParent());
    if (parent && parent->isCascadeColorEnabled()) parentColor = parent->getDisplayedColor();
    self.updateDisplayedColor(parentColor);
}

void ColorCascade::updateDisplayedColor(Node& owner, const Color3B& parentColor) {
    displayedColor.r = scaled(realColor.r, parentColor.r);
    displayedColor.g = scaled(realColor.g, parentColor.g);
    displayedColor.b = scaled(realColor.b, parentColor.b);
    if (!cascadeColorEnabled) return;
    for (uint32_t i = 0; i < owner.getChildrenCount(); ++i)
        if (RGBAProtocol* child = asRGBA(owner.childAt(i))) child->updateDisplayedColor(displayedColor);
}

void ColorCascade::setOpacity(Node& owner, RGBAProtocol& self, uint8_t opacity) {
    realOpacity = displayedOpacity = opacity;
    if (!cascadeOpacityEnabled) return;
    uint8_t parentOpacity = 255;
    RGBAProtocol* parent = asRGBA(owner.getParent());
    if (parent && parent->isCascadeOpacityEnabled()) parentOpacity = parent->getDisplayedOpacity();
    self.updateDisplayedOpacity(parentOpacity);
}

void ColorCascade::updateDisplayedOpacity(Node& owner, uint8_t parentOpacity) {
    displayedOpacity = scaled(realOpacity, parentOpacity);
    if (!cascadeOpacityEnabled) return;
    for (uint32_t i = 0; i < owner.getChildrenCount(); ++i)
        if (RGBAProtocol* child = asRGBA(owner.childAt(i))) child->updateDisplayedOpacity(displayedOpacity);
}

}  // namespace vm
