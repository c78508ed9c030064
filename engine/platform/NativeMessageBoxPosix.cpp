/*
 * Shows SDL's simple error message box with no parent window.
 */
#include "engine/platform/NativeMessageBox.h"

#include <SDL.h>

namespace vm {

void showNativeMessageBox(const std::string& title, const std::string& text) {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr);
}

}  // namespace vm
