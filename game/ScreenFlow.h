#pragma once

class BaseLayer;

// Puts screen alone in a new scene and has the director replace the running
// scene with it at its next scene switch, and traces "screen NAME". A screen
// whose creation failed (null) has already said why; the current screen stays
// and gets the keyboard back.
void showScreen(BaseLayer* screen);

// The screens a level leads to, made where the screens live, so the level
// includes none of their headers (null when one cannot be built).
BaseLayer* makeTitleScreen();
BaseLayer* makeEnding();
