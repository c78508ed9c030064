#include "engine/render/Layer.h"

namespace vm {

Layer* Layer::create() {
    return createWith(new Layer(), [](Layer& l) { return l.init(); });
}

Layer::Layer() {
    positionIgnoresAnchor_ = true;
    setAnchorPoint(Point(0.5f, 0.5f));
}

Layer::~Layer() {
    // Keyboard hookup: if this layer's receivers are still installed in the
    // keyboard dispatcher, remove them so no key reaches a destroyed layer.
}

bool Layer::init() {
    // Director hookup: contentSize = the director's window size.
    touchEnabled_ = false;
    accelerometerEnabled_ = false;
    return true;
}

void Layer::onEnter() {
    if (touchEnabled_) registerWithTouchDispatcher();
    Node::onEnter();
    if (keypadEnabled_) addToKeypadDispatcher();
}

void Layer::onExit() {
    if (touchEnabled_) removeFromTouchDispatcher();
    if (keypadEnabled_) removeFromKeypadDispatcher();
    Node::onExit();
}

void Layer::registerWithTouchDispatcher() { addToTouchDispatcher(); }

void Layer::setTouchEnabled(bool enabled) {
    if (enabled == touchEnabled_) return;
    touchEnabled_ = enabled;
    if (!running_) return;
    if (enabled)
        registerWithTouchDispatcher();
    else
        removeFromTouchDispatcher();
}

void Layer::setTouchMode(int32_t mode) {
    if (mode == touchMode_) return;
    touchMode_ = mode;
    if (touchEnabled_) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

void Layer::setTouchPriority(int32_t priority) {
    if (priority == touchPriority_) return;
    touchPriority_ = priority;
    if (touchEnabled_) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

void Layer::setKeyboardEnabled(bool enabled) {
    keyboardEnabled_ = enabled;
    // Keyboard hookup: install this layer's keyPressed / keyReleased in the
    // director's keyboard dispatcher (or empty receivers when disabled),
    // whether or not the layer is running.
}

void Layer::setKeypadEnabled(bool enabled) {
    if (enabled == keypadEnabled_) return;
    keypadEnabled_ = enabled;
    if (!running_) return;
    if (enabled)
        addToKeypadDispatcher();
    else
        removeFromKeypadDispatcher();
}

}  // namespace vm
