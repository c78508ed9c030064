#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/render/Layer.h"

// The base of every game screen. Its initialiser tidies the shared caches
// and takes the keyboard over, so the newest screen receives every key,
// folded into the eight buttons of the handheld; each button call carries
// whether it is a press (true, repeated while held) or the release (false).
// A release reaches the buttons only when its press reached this screen in
// its current button state: a key held since an earlier screen, or since
// before a menu opened, is let go without effect.
//
//   class Credits : public BaseLayer {
//       void onButtonB(bool pressed) override { if (!pressed) leave(); }
//   };
class BaseLayer : public vm::Layer {
public:
    enum class Button { None, Up, Down, Left, Right, A, B, Start, Select };

    bool init() override;
    // Note which keys are down, then fold the key through handleKey.
    void keyPressed(int32_t keyCode) override;
    void keyReleased(int32_t keyCode) override;

    // Pause or resume the timers, updates and actions of node and every
    // node below it, parent before children.
    virtual void pauseSubtree(vm::Node* node);
    virtual void resumeSubtree(vm::Node* node);
    // Maps a virtual-key code to its button; unlisted keys are ignored.
    virtual void handleKey(int32_t keyCode, bool pressed);
    // The button a virtual-key code stands for; None for unlisted keys.
    static Button buttonOf(int32_t keyCode);

    // The screen's name in the trace ("Title", "Cave 3").
    virtual std::string traceName() const { return "Screen"; }

    virtual void onUp(bool pressed) { (void)pressed; }
    virtual void onDown(bool pressed) { (void)pressed; }
    virtual void onLeft(bool pressed) { (void)pressed; }
    virtual void onRight(bool pressed) { (void)pressed; }
    virtual void onButtonA(bool pressed) { (void)pressed; }
    virtual void onButtonB(bool pressed) { (void)pressed; }
    virtual void onStart(bool pressed) { (void)pressed; }
    virtual void onSelect(bool pressed) { (void)pressed; }

    // Whether a key of button is down, as far as this screen has seen.
    bool isButtonDown(Button button) const;
    int buttonState() const { return buttonState_; }

protected:
    // A screen whose buttons change meaning (a menu opening, a menu page)
    // enters a new state: releases of keys pressed before are dropped.
    // Coming back to a state takes back the presses made in it that are
    // still held, so their releases act again.
    void setButtonState(int state) { buttonState_ = state; }

private:
    // Keys down, each with the button state its press arrived in;
    // kNoPress when only repeats of an earlier press arrived.
    static constexpr int kNoPress = -1;
    std::map<int32_t, int> keysDown_;
    int buttonState_ = 0;
};
