#include "engine/render/Layer.h"

#include "engine/core/Director.h"
#include "engine/platform/input/KeyboardDispatcher.h"
#include "engine/platform/input/KeypadDispatcher.h"
#include "engine/platform/input/TouchDispatcher.h"

namespace vm {

namespace {

// The layer whose receivers the keyboard dispatcher holds, if any. The
// dispatcher's receivers are plain callables, so this is how a dying layer
// knows whether they are its own.
const Layer* keyboardReceiverLayer = nullptr;

void installKeyboardReceivers(Layer* layer) {
    KeyboardDispatcher* dispatcher = Director::shared()->getKeyboardDispatcher();
    if (!dispatcher) return;
    if (layer) {
        dispatcher->setPressReceiver([layer](int keyCode) { layer->keyPressed(keyCode); });
        dispatcher->setReleaseReceiver([layer](int keyCode) { layer->keyReleased(keyCode); });
    } else {
        dispatcher->setPressReceiver(nullptr);
        dispatcher->setReleaseReceiver(nullptr);
    }
    keyboardReceiverLayer = layer;
}

}  // namespace

Layer* Layer::create() {
    return createWith(new Layer(), [](Layer& l) { return l.init(); });
}

Layer::Layer() {
    positionIgnoresAnchor_ = true;
    setAnchorPoint(Point(0.5f, 0.5f));
}

Layer::~Layer() {
    // No key may reach a destroyed layer. The director may already be gone
    // at exit, and then so is its dispatcher.
    if (keyboardReceiverLayer == this) {
        if (Director::exists())
            installKeyboardReceivers(nullptr);
        else
            keyboardReceiverLayer = nullptr;
    }
}

bool Layer::init() {
    setContentSize(Director::shared()->getWindowSize());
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

void Layer::addToTouchDispatcher() {
    TouchDispatcher* touches = Director::shared()->getTouchDispatcher();
    if (!touches) return;
    if (touchMode_ == TouchesOneByOne)
        touches->addTargetedDelegate(this, touchPriority_, true);
    else
        touches->addStandardDelegate(this, 0);
}

void Layer::removeFromTouchDispatcher() {
    if (TouchDispatcher* touches = Director::shared()->getTouchDispatcher()) touches->removeTouchDelegate(this);
}

void Layer::addToKeypadDispatcher() {
    if (KeypadDispatcher* keypad = Director::shared()->getKeypadDispatcher()) keypad->addKeypadDelegate(this);
}

void Layer::removeFromKeypadDispatcher() {
    if (KeypadDispatcher* keypad = Director::shared()->getKeypadDispatcher()) keypad->removeKeypadDelegate(this);
}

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
    if (enabled == keyboardEnabled_) return;
    keyboardEnabled_ = enabled;
    // Running or not: the newest screen takes the keyboard as it is made.
    // Disabling empties the dispatcher even when another layer's receivers
    // were installed.
    installKeyboardReceivers(enabled ? this : nullptr);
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
