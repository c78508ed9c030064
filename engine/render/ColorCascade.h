#pragma once

#include <cstdint>

#include "engine/render/Color.h"

namespace vm {

class Node;
class RGBAProtocol;

// The colour and opacity state that NodeRGBA and LayerRGBA share, with the
// cascade rules: a displayed channel is real × parent's displayed / 255,
// and a node with cascading on passes its displayed value to its children.
// Belongs to one node, which is passed in as owner (the node itself) and
// self (the same node seen as RGBAProtocol, for virtual dispatch).
struct ColorCascade {
    uint8_t displayedOpacity = 255;
    uint8_t realOpacity = 255;
    Color3B displayedColor;
    Color3B realColor;
    bool cascadeColorEnabled = false;
    bool cascadeOpacityEnabled = false;

    void setColor(Node& owner, RGBAProtocol& self, const Color3B& color);
    void updateDisplayedColor(Node& owner, const Color3B& parentColor);
    void setOpacity(Node& owner, RGBAProtocol& self, uint8_t opacity);
    void updateDisplayedOpacity(Node& owner, uint8_t parentOpacity);
};

}  // namespace vm
