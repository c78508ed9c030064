/*
 * Input and subtree helpers shared by every game screen. keyPressed records each key with the
 * button state it arrived in, and keyReleased passes the release on only while that recorded state
 * is still current. Both paths fold the key code through buttonOf into handleKey, which calls the
 * matching per-button virtual. pauseSubtree and resumeSubtree walk the node tree recursively.
 */
#include "game/BaseLayer.h"

#include "engine/core/Director.h"
#include "engine/data/Array.h"
#include "engine/platform/input/KeyboardDispatcher.h"
#include "engine/platform/input/VirtualKeys.h"
#include "engine/render/SpriteFrameCache.h"

using namespace vm;

bool BaseLayer::init() {
    if (!Layer::init()) return false;
    // Each new screen first trims the director's caches and drops the sprite frames nothing uses
    // any more.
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
    // Recursion goes depth first, so a parent is always handled before its children.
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

void BaseLayer::keyPressed(int32_t keyCode) {
    KeyboardDispatcher* keyboard = Director::shared()->getKeyboardDispatcher();
    // Without a keyboard dispatcher, every press is treated as a first press.
    const bool repeat = keyboard && keyboard->isRepeat();
    // The first press of a key decides the state it belongs to; a repeat
    // of a key pressed before this screen took the keyboard is no press.
    keysDown_.emplace(keyCode, repeat ? kNoPress : buttonState_);
    // Repeats are still handed on as presses, whatever state was recorded.
    handleKey(keyCode, true);
}

void BaseLayer::keyReleased(int32_t keyCode) {
    const auto key = keysDown_.find(keyCode);
    // A release for a key with no entry is ignored.
    if (key == keysDown_.end()) return;
    // The match is read before the erase, which invalidates the iterator.
    const bool pressedHere = key->second == buttonState_;
    keysDown_.erase(key);
    if (pressedHere) handleKey(keyCode, false);
}

bool BaseLayer::isButtonDown(Button button) const {
    // Entries recorded as kNoPress count here too, so a key held since an earlier screen still
    // reads as down.
    for (const auto& key : keysDown_)
        if (buttonOf(key.first) == button) return true;
    return false;
}

BaseLayer::Button BaseLayer::buttonOf(int32_t keyCode) {
    switch (keyCode) {
        // Letter keys are matched by their upper-case character codes.
        case VirtualKeys::Up: case 'W': return Button::Up;
        case VirtualKeys::Down: case 'S': return Button::Down;
        case VirtualKeys::Left: case 'A': return Button::Left;
        case VirtualKeys::Right: case 'D': return Button::Right;
        case VirtualKeys::Space: case 'L': case 'X': return Button::A;
        case VirtualKeys::Escape: case 'K': case 'Z': return Button::B;
        case VirtualKeys::Return: return Button::Start;
        case VirtualKeys::Backspace: return Button::Select;
        default: return Button::None;
    }
}

void BaseLayer::handleKey(int32_t keyCode, bool pressed) {
    switch (buttonOf(keyCode)) {
        case Button::Up: onUp(pressed); break;
        case Button::Down: onDown(pressed); break;
        case Button::Left: onLeft(pressed); break;
        case Button::Right: onRight(pressed); break;
        case Button::A: onButtonA(pressed); break;
        case Button::B: onButtonB(pressed); break;
        case Button::Start: onStart(pressed); break;
        case Button::Select: onSelect(pressed); break;
        case Button::None: break;
    }
}
