/*
 * Creates or reuses the shared test window, and reads back what it drew.
 */
#include "tests/support/TestView.h"

#include "engine/core/Director.h"
#include "engine/platform/MessageBox.h"

namespace vm::test {

EGLView* testView() {
    if (EGLView::exists()) return EGLView::shared();
    // A failed start-up must not wait for someone to click a box.
    MessageBox::setRecorder([](const std::string&, const std::string&) {});
    EGLView* view = EGLView::shared();
    // With no display or GL context, the caller gets null.
    if (!view) return nullptr;
    view->setViewName("Murkhollow");
    view->setFrameSize(160, 144);
    view->setFrameZoomFactor(2);
    Director* director = Director::shared();
    director->setView(view);
    director->setProjection(Director::Projection2D);
    return view;
}

FrameCapture readTestFrame() {
    EGLView* view = testView();
    if (!view) return {};
    Size frame = view->getFrameSize();
    float zoom = view->getFrameZoomFactor();
    // The capture covers the zoomed window: a 160×144 frame at zoom 2 reads 320×288 pixels.
    // Without a view the capture is empty.
    return FrameCapture::readBackBuffer(static_cast<int>(frame.width * zoom), static_cast<int>(frame.height * zoom));
}

}  // namespace vm::test
