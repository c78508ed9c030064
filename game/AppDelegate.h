#pragma once

#include "engine/core/Application.h"

// The game's application: attaches the view to the director with the 2D
// projection, starts at the splash screen, and freezes the game (frames and
// music) while the window is minimised.
class AppDelegate : public vm::Application {
public:
    bool onLaunch() override;
    void onEnterBackground() override;
    void onEnterForeground() override;
};
