#pragma once

class BaseLayer;

// Puts screen alone in a new scene and has the director replace the running
// scene with it at its next scene switch, and traces "screen NAME". A screen
// whose creation failed (null) has already said why; the current screen stays
// and gets the keyboard back.
void showScreen(BaseLayer* screen);
