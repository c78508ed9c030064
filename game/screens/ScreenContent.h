#pragma once

#include <string>

#include "engine/render/LabelLayout.h"

namespace vm {
class LabelBMFont;
class Sprite;
}  // namespace vm

// The pieces the menu and story screens are built from. Each returns null
// (or false) when its file is missing or damaged, after telling the player
// which file in a message box (its text also goes to stderr); the screen's
// initialiser then fails, so the game stays on the screen it shows.
//
//   if (!screencontent::loadSheet("logos.plist")) return false;
//   Sprite* logo = screencontent::frameSprite("game_logo.png", "logos.plist");
//   if (!logo) return false;
namespace screencontent {

// Reads a sprite sheet into the sprite-frame cache.
bool loadSheet(const char* sheet);
// A sprite showing a frame of an already loaded sheet.
vm::Sprite* frameSprite(const char* frame, const char* sheet);
// A sprite showing a whole image file.
vm::Sprite* imageSprite(const char* file);
// A bitmap-font label wrapped to width, its page sampled sharply.
vm::LabelBMFont* label(const char* text, const char* font, float width, vm::TextHAlignment alignment);
// Says that file cannot be used; always returns false.
bool reportUnusable(const std::string& file);

}  // namespace screencontent
