#pragma once

#include <cstdint>
#include <string>

#include "engine/render/Layer.h"

// The base of every game screen. Its initialiser tidies the shared caches
// and takes the keyboard over, so the newest screen receives every key,
// folded into the eight buttons of the handheld; each button call carries
// whether it is a press (true, repeated while held) or the release (false).
//
//   class Credits : public BaseLayer {
//       void onButtonB(bool pressed) override { if (!pressed) leave(); }
//   };
class BaseLayer : public vm::Layer {
public:
    bool init() override;
    void keyPressed(int32_t keyCode) override { handleKey(keyCode, true); }
    void keyReleased(int32_t keyCode) override { handleKey(keyCode, false); }

    // Pause or resume the timers, updates and actions of node and every
    // node below it, parent before children.
    virtual void pauseSubtree(vm::Node* node);
    virtual void resumeSubtree(vm::Node* node);
    // Maps a virtual-key code to its button; unlisted keys are ignored.
    virtual void handleKey(int32_t keyCode, bool pressed);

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
};
