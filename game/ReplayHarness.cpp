/*
 * Drives a scripted run from the director's per-frame callback. install posts the script's frame-0
 * keys and registers frameDrawn. After each drawn frame, frameDrawn may write the output to a PNG,
 * posts the keys for that frame number to the message pump and, on the final frame, posts a close
 * message. finish reports afterwards whether a requested screenshot was written. The observer
 * captures this, so the harness must outlive the run.
 */
#include "game/ReplayHarness.h"

#include "engine/core/Director.h"
#include "engine/platform/EGLView.h"
#include "engine/platform/Message.h"
#include "engine/platform/MessagePump.h"
#include "engine/render/FrameCapture.h"

using namespace vm;

ReplayHarness::ReplayHarness(const LaunchOptions& options, InputScript script)
    : options_(options), script_(std::move(script)) {}

void ReplayHarness::install() {
    postEvents(0);
    Director::shared()->setFrameDrawnObserver([this](uint32_t frame) { frameDrawn(frame); });
}

// Events marked alt go out as system-key messages and all others as plain key messages, each as a
// down or up according to pressed.
void ReplayHarness::postEvents(uint32_t frame) const {
    MessagePump& pump = MessagePump::shared();
    for (const InputScript::Event& event : script_.eventsForFrame(frame)) {
        if (event.alt)
            pump.post(event.pressed ? Message::sysKeyDown(event.keyCode) : Message::sysKeyUp(event.keyCode));
        else
            pump.post(event.pressed ? Message::keyDown(event.keyCode) : Message::keyUp(event.keyCode));
    }
}

void ReplayHarness::frameDrawn(uint32_t frame) {
    // With --frames 600, last is true only when frame is 600. With no frame count, no frame is
    // last.
    const bool last = options_.frames != 0 && frame == options_.frames;
    // Without a frame count the last frame is not known in advance, so every
    // frame is kept until the window closes.
    if (!options_.screenshotPath.empty() && (last || options_.frames == 0)) {
        // The whole output: the zoomed frame in a window, the screen with its
        // bars in fullscreen.
        Size window = Director::shared()->getWindowSizeInPixels();
        int width = static_cast<int>(window.width), height = static_cast<int>(window.height);
        if (EGLView::exists()) {
            EGLView::shared()->paintLetterbox();
            width = EGLView::shared()->getOutputWidth();
            height = EGLView::shared()->getOutputHeight();
        }
        FrameCapture capture = FrameCapture::readBackBuffer(width, height);
        // Overwritten on every capture, so with no frame count captured_ and captureError_
        // describe only the most recent write.
        captured_ = capture.writePng(options_.screenshotPath, captureError_);
    }
    postEvents(frame);
    // The close is posted after this frame's scripted keys, so those keys are still queued ahead
    // of it.
    if (last) MessagePump::shared().post(Message::close());
}

bool ReplayHarness::finish(std::string& error) const {
    // Succeeds when no screenshot was asked for, or when the latest write worked.
    if (options_.screenshotPath.empty() || captured_) return true;
    // An empty captureError_ here means frameDrawn never attempted a write.
    error = captureError_.empty() ? options_.screenshotPath + ": no frame was drawn" : captureError_;
    return false;
}
