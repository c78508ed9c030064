#pragma once

namespace vm {

class Image;

// The glyph strip of the director's statistics labels, built into the
// program so statistics never depend on a data file: 256 × 32 RGBA, cells
// 12 pixels wide holding the characters from '.' upward in code order
// ('.', '/', '0' to '9', ':'), white on transparent.
//
// Returns a new image owned by the caller, or null if it cannot be made.
Image* makeStatsDigitsImage();

}  // namespace vm
