#pragma once

#include "engine/core/Application.h"

// The game's application: attaches the view to the director with the 2D
// projection, starts at the splash screen (or directly in a level, for
// tests and level authors), and freezes the game (frames and music) while
// the window is minimised.
class AppDelegate : public vm::Application {
public:
    // firstLevel 0 starts at the splash screen.
    explicit AppDelegate(int firstLevel = 0) : firstLevel_(firstLevel) {}
    bool onLaunch() override;
    void onEnterBackground() override;
    void onEnterForeground() override;
    // True when the first screen could not be built; the reason was shown.
    bool launchFailed() const { return launchFailed_; }

private:
    int firstLevel_;
    bool launchFailed_ = false;
};
