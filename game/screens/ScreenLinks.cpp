// The screens other parts of the game lead to without knowing them.
#include "game/ScreenFlow.h"
#include "game/screens/GameEnd.h"
#include "game/screens/TitleScreen.h"

BaseLayer* makeTitleScreen() { return TitleScreen::create(); }

BaseLayer* makeEnding() { return GameEnd::create(); }
