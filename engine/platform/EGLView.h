#pragma once

#include <cstdint>
#include <functional>

#include "engine/platform/EGLViewProtocol.h"
#include "engine/platform/Message.h"

struct SDL_Window;

namespace vm {

// The program's only window and the owner of its OpenGL context: an SDL
// window (hidden until the application shows it) with an OpenGL 2.x
// compatibility context, magnified by a zoom factor, and the window
// procedure that turns messages into application, keyboard, keypad and
// touch events. Created by the first shared(); owned by the director once
// it is set as its view, and destroyed by closeView().
//
//   EGLView* view = EGLView::shared();      // null if OpenGL is unusable
//   view->setViewName("Murkhollow");
//   view->setFrameSize(160, 144);
//   view->setFrameZoomFactor(2);            // client area 320×288
class EGLView : public EGLViewProtocol {
public:
    // The fixed word naming the window and the default title.
    static constexpr const char* ClassName = "Velmora";

    // Creates the view and its window on first use; null (and nothing
    // recorded) when the window or the context cannot be made.
    static EGLView* shared();
    static bool exists();

    void closeView() override;
    bool isContextReady() override;
    void swapBuffers() override;
    void setFrameSize(float width, float height) override;
    void setViewportInPoints(float x, float y, float w, float h) override;
    void setScissorInPoints(float x, float y, float w, float h) override;
    Rect getScissorRect() const override;

    // The window's zoom. In fullscreen it is kept for the return to a window
    // and getFrameZoomFactor() gives the zoom of the fullscreen picture.
    void setFrameZoomFactor(float zoom);
    float getFrameZoomFactor() const { return zoomFactor_; }

    // Fullscreen on the window's display: the frame is magnified by the
    // largest whole factor that fits, centred, with bars of the letterbox
    // colour around it. F11 and Alt+Return toggle it.
    void setFullscreen(bool on);
    bool isFullscreen() const { return fullscreen_; }
    void toggleFullscreen() { setFullscreen(!fullscreen_); }
    void setLetterboxColor(uint8_t r, uint8_t g, uint8_t b);
    // Whether presenting a frame waits for the display's refresh. A run on
    // the virtual clock (--fixed-step) does not, so replays run at full speed.
    void setWaitForRefresh(bool wait);
    // Clears the bars around the picture (fullscreen only). swapBuffers
    // does it; a frame read back before that calls it first.
    void paintLetterbox();
    // What the window shows, in pixels: the zoomed frame in a window, the
    // whole screen in fullscreen.
    int getOutputWidth() const;
    int getOutputHeight() const;
    // The largest whole zoom at which a frame fits an output, at least 1.
    static int fittingZoom(float frameWidth, float frameHeight, int outputWidth, int outputHeight);
    // The largest whole zoom at which the window, frame included, fits the
    // usable area of its display (at least 1; INT_MAX when the display
    // cannot be asked).
    int largestFittingZoom() const;

    // Copies width × height RGBA pixels (rows top-down) as the window icon.
    void setIcon(const uint8_t* rgba, int width, int height);
    SDL_Window* getWindowHandle() const { return window_; }
    // Shows the window (it is created hidden).
    void show();
    bool isVisible() const;
    // Client area: width × height pixels exactly.
    void resizeClient(int width, int height);
    // Centres the window on the usable area of its display.
    void centerWindow();

    // The window procedure. Returns whether the message was handled.
    bool handleMessage(const Message& message);

    // Receives the keypad events made from keys: 1 = back (Escape, Shift+F1),
    // 2 = menu (Shift+F2). While none is set they go to the director's
    // keypad dispatcher.
    void setKeypadEventHandler(std::function<void(int kind)> handler) { keypadHandler_ = std::move(handler); }

    // Whether a GL_VERSION string says 1.5 or later.
    static bool isGLVersionSupported(const char* version);
    // Where a window of the given outer size goes when centred on area;
    // coordinates that would not be positive are replaced by the area's edge.
    struct IntRect {
        int x, y, width, height;
    };
    static void centeredPosition(const IntRect& area, int windowWidth, int windowHeight, int& x, int& y);

    // Makes sure the framebuffer entry points are available, from the core
    // profile or from an extension. False when there is none.
    static bool bindFramebufferFunctions();

protected:
    EGLView();
    ~EGLView() override;

    bool createWindow();
    static bool hasDisplay();
    bool createContext();
    void releaseContext();
    void handleMouse(const Message& message);
    void handleTouch(const Message& message);
    bool insideViewport(float x, float y) const;
    // Window pixels to frame pixels; false outside the picture.
    bool toFramePixels(const Message& message, float& x, float& y) const;
    // Re-applies the viewport after the zoom or the picture's place changed.
    void applyPictureLayout();
    // Fullscreen: the zoom and place of the picture on a screen of that size.
    void placePicture(int screenWidth, int screenHeight);
    int pictureBottom() const;

private:
    bool mouseCaptured_ = false;
    SDL_Window* window_ = nullptr;
    void* glContext_ = nullptr;
    bool touchSupported_ = false;
    float zoomFactor_ = 1.0f;
    float windowZoom_ = 1.0f;
    bool fullscreen_ = false;
    int pictureLeft_ = 0;
    int pictureTop_ = 0;
    int screenWidth_ = 0;
    int screenHeight_ = 0;
    float letterbox_[3] = {0, 0, 0};
    std::function<void(int)> keypadHandler_;
};

}  // namespace vm
