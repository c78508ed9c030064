#include "game/BaseLayer.h"

#include "engine/core/Director.h"
#include "engine/data/Array.h"
#include "engine/platform/input/VirtualKeys.h"
#include "engine/render/SpriteFrameCache.h"

using namespace vm;

bool BaseLayer::init() {
    if (!Layer::init()) return false;
    Director::shared()->trimCaches();
    SpriteFrameCache::shared()->removeUnusedSpriteFrames();
    setKeyboardEnabled(true);
    return true;
}

namespace {

// node, then every descendant depth first; a null child ends the walk of
// its siblings.
void applyToSubtree(Node* node, void (Node::*step)()) {
    (node->*step)();
    if (Array* children = node->getChildren()) {
        for (uint32_t i = 0; i < children->count(); ++i) {
            Object* child = children->at(i);
            if (!child) break;
            applyToSubtree(static_cast<Node*>(child), step);
        }
    }
}

}  // namespace

void BaseLayer::pauseSubtree(Node* node) { applyToSubtree(node, &Node::pauseSchedulerAndActions); }

void BaseLayer::resumeSubtree(Node* node) { applyToSubtree(node, &Node::resumeSchedulerAndActions); }

void BaseLayer::handleKey(int32_t keyCode, bool pressed) {
    switch (keyCode) {
        case VirtualKeys::Up: case 'W': onUp(pressed); break;
        case VirtualKeys::Down: case 'S': onDown(pressed); break;
        case VirtualKeys::Left: case 'A': onLeft(pressed); break;
        case VirtualKeys::Right: case 'D': onRight(pressed); break;
        case VirtualKeys::Space: case 'L': case 'X': onButtonA(pressed); break;
        case VirtualKeys::Escape: case 'K': case 'Z': onButtonB(pressed); break;
        case VirtualKeys::Return: onStart(pressed); break;
        case VirtualKeys::Backspace: onSelect(pressed); break;
        default: break;
    }
}
