#pragma once

#include <cstdint>

#include "engine/platform/input/KeypadDelegate.h"
#include "engine/platform/input/TouchDelegate.h"
#include "engine/render/Node.h"

namespace vm {

// A full-window node that can receive input. Every game screen is a Layer
// subclass alone in a Scene. Enabling the keyboard hands the director's
// keyboard dispatcher this layer's keyPressed / keyReleased, so the layer
// that enabled it last receives all keys; subclasses override those two.
// Its position ignores its (0.5, 0.5) anchor, so at (0, 0) it covers the
// window exactly.
//
// Touch and keypad input reach a layer only while it is running: enabling
// registers it with the director's dispatchers at onEnter (or at once when
// already running) and onExit takes it out again. In touch mode
// TouchesOneByOne it is a targeted receiver of its touch priority that
// swallows the touches it claims; in TouchesAllAtOnce a standard receiver
// of priority 0. The dispatchers retain the layer while it is registered.
//
//   class PauseMenu : public Layer {
//       bool init() override { if (!Layer::init()) return false; setKeyboardEnabled(true); return true; }
//       void keyReleased(int32_t keyCode) override { ... }
//   };
class Layer : public Node, public TouchDelegate, public KeypadDelegate {
public:
    static Layer* create();

    Layer();
    ~Layer() override;
    bool init() override;

    void onEnter() override;
    void onExit() override;

    virtual void didAccelerate() {}
    virtual void registerWithTouchDispatcher();
    virtual bool isTouchEnabled() const { return touchEnabled_; }
    virtual void setTouchEnabled(bool enabled);
    virtual void setTouchMode(int32_t mode);
    virtual int32_t getTouchMode() const { return touchMode_; }
    virtual void setTouchPriority(int32_t priority);
    virtual int32_t getTouchPriority() const { return touchPriority_; }
    virtual bool isAccelerometerEnabled() const { return accelerometerEnabled_; }
    virtual void setAccelerometerEnabled(bool enabled) { accelerometerEnabled_ = enabled; }
    virtual void setAccelerometerInterval(double) {}
    virtual bool isKeyboardEnabled() const { return keyboardEnabled_; }
    virtual void setKeyboardEnabled(bool enabled);
    virtual void keyPressed(int32_t keyCode) { (void)keyCode; }
    virtual void keyReleased(int32_t keyCode) { (void)keyCode; }
    virtual bool isKeypadEnabled() const { return keypadEnabled_; }
    virtual void setKeypadEnabled(bool enabled);

    enum TouchMode : int32_t { TouchesAllAtOnce = 0, TouchesOneByOne = 1 };

protected:
    void addToTouchDispatcher();
    void removeFromTouchDispatcher();
    void addToKeypadDispatcher();
    void removeFromKeypadDispatcher();

    bool touchEnabled_ = false;
    bool accelerometerEnabled_ = false;
    bool keyboardEnabled_ = false;
    bool keypadEnabled_ = false;
    int32_t touchPriority_ = 0;
    int32_t touchMode_ = TouchesAllAtOnce;
};

}  // namespace vm
