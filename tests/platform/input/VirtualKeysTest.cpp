/*
 * Checks that fromSdlKey turns SDL key codes into Windows virtual-key numbers. Left and right
 * modifiers share one code, keypad Enter shares Return's code, and keys without a code, including
 * upper-case letters, give zero.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/platform/input/VirtualKeys.h"

using vm::VirtualKeys::fromSdlKey;

TEST(VirtualKeys, MapsSdlKeysToWin32Codes) {
    const struct {
        SDL_Keycode sdl;
        int vk;
    } cases[] = {
        {SDLK_a, 65},         {SDLK_z, 90},         {SDLK_w, 87},       {SDLK_0, 48},        {SDLK_9, 57},
        {SDLK_BACKSPACE, 8},  {SDLK_TAB, 9},        {SDLK_RETURN, 13},  {SDLK_KP_ENTER, 13}, {SDLK_LSHIFT, 16},
        {SDLK_RSHIFT, 16},    {SDLK_LCTRL, 17},     {SDLK_RCTRL, 17},   {SDLK_ESCAPE, 27},   {SDLK_SPACE, 32},
        {SDLK_LEFT, 37},      {SDLK_UP, 38},        {SDLK_RIGHT, 39},   {SDLK_DOWN, 40},     {SDLK_F1, 112},
        {SDLK_F2, 113},       {SDLK_F10, 121},      {SDLK_F12, 123},    {SDLK_F13, 124},     {SDLK_KP_0, 96},
        {SDLK_KP_9, 105},     {SDLK_DELETE, 46},    {SDLK_HOME, 36},    {SDLK_COMMA, 188},   {SDLK_QUOTE, 222},
    };
    // SDL_GetKeyName labels any failing case with the key's name.
    for (const auto& c : cases) EXPECT_EQ(fromSdlKey(c.sdl), c.vk) << SDL_GetKeyName(c.sdl);
}

TEST(VirtualKeys, KeysWithoutACodeGiveZero) {
    EXPECT_EQ(fromSdlKey(SDLK_UNKNOWN), 0);
    EXPECT_EQ(fromSdlKey(SDLK_AUDIOPLAY), 0);
    // Upper-case letters are not SDL key codes; only the lower-case ones are.
    EXPECT_EQ(fromSdlKey('A'), 0);
}
