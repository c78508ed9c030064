#pragma once

class BaseLayer;

// Puts screen alone in a new scene and has the director replace the running
// scene with it at its next scene switch. A screen whose creation failed
// (null) is reported on stderr and the current scene stays.
void showScreen(BaseLayer* screen, const char* screenName);
