#pragma once

#include "engine/platform/EGLView.h"
#include "engine/render/FrameCapture.h"

namespace vm::test {

// The real view for tests that draw or need the window: a hidden 320×288
// window with its GL context, set up as the entry point and the application
// delegate do (title, 160×144 frame, zoom 2, attached to the director with
// the 2D projection). Made on first use and reused by every later test of
// the program; made again if a test closed it. Null when no display or no
// usable OpenGL is available. Message boxes are recorded, never shown.
EGLView* testView();

// The back buffer of the test view, 320×288 RGBA, rows top-down.
FrameCapture readTestFrame();

// The view protocol's arithmetic and touch bookkeeping without a window.
struct PlainView : EGLViewProtocol {
    void closeView() override {}
    bool isContextReady() override { return false; }
    void swapBuffers() override {}
};

}  // namespace vm::test
