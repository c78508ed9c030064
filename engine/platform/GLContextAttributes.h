#pragma once

namespace vm {

// Asks SDL for the context every window of the engine draws with: OpenGL
// 2.1 compatibility, double-buffered, 8 bits per colour channel, 24-bit
// depth and 8-bit stencil. Call after SDL's video start and before the
// window is created; the test and benchmark windows use it too, so they
// draw as the game's window does.
void requestGLContextAttributes();

}  // namespace vm
