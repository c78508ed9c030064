/*
 * Opens the game's single SDL window with an OpenGL context, rejects drivers older than 1.5, loads
 * GLEW and, when needed, framebuffer functions, then receives the window's messages from
 * MessagePump. Messages are routed to fullscreen switching, the keyboard and keypad receivers, and
 * touches that mouse presses stand in for. Fullscreen is a borderless window the size of the
 * display; inside it the frame is drawn at the largest whole zoom that fits, centred, with
 * letterbox bars cleared around it. zoomFactor_, pictureLeft_, pictureTop_ and the screen size are
 * shared by the viewport, scissor, letterbox and input conversions, so they must be updated
 * together. shared() creates the view, and closeView() destroys it.
 */
#include "engine/platform/EGLView.h"

#include <GL/glew.h>
#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/platform/input/KeyboardDispatcher.h"
#include "engine/platform/input/KeypadDispatcher.h"
#include "engine/platform/GLContextAttributes.h"
#include "engine/platform/Log.h"
#include "engine/platform/MessageBox.h"
#include "engine/platform/MessagePump.h"
#include "engine/platform/input/VirtualKeys.h"

namespace vm {

namespace {

// The one live view. The destructor compares itself with it before unregistering the window
// procedure.
EGLView* sharedView = nullptr;

// Keypad event kinds.
constexpr int KeypadBack = 1;
constexpr int KeypadMenu = 2;

// Relies on the function-key codes being consecutive from F1.
constexpr int32_t KeyF11 = VirtualKeys::F1 + 10;

}  // namespace

EGLView* EGLView::shared() {
    if (sharedView) return sharedView;
    auto* view = new EGLView();
    // Set before createWindow so that deleting a view that failed to open still unregisters its
    // window procedure in the destructor.
    sharedView = view;
    if (!view->createWindow()) {
        delete view;
        sharedView = nullptr;
    }
    return sharedView;
}

bool EGLView::exists() { return sharedView != nullptr; }

EGLView::EGLView() { setViewName(ClassName); }

EGLView::~EGLView() {
    if (MessagePump::exists() && sharedView == this) MessagePump::shared().setWindowProcedure(0, {});
    releaseContext();
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    // SDL's video system stays up for the rest of the process: quitting it
    // unloads the GL driver, and the driver's process-wide allocations would
    // then be reported as leaks of an unknown library at exit.
    if (sharedView == this) sharedView = nullptr;
}

bool EGLView::createWindow() {
    // A second call keeps the existing window and only refreshes touchSupported_.
    if (!window_) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            log("SDL video: %s", SDL_GetError());
            return false;
        }
        if (!hasDisplay()) {
            MessageBox::show("No display",
                             "No window can be opened: no X11 or Wayland display answers (DISPLAY, WAYLAND_DISPLAY).");
            return false;
        }
        // GL attributes must be set before the window and context are created, because SDL reads
        // them then.
        requestGLContextAttributes();
        // No sizing border and no maximise box: a fixed-size window.
        window_ = SDL_CreateWindow(viewName_, 0, 0, 1000, 1000, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window_) {
            log("SDL window: %s", SDL_GetError());
            return false;
        }
        // The window stays until the failed view is deleted in shared().
        if (!createContext()) {
            releaseContext();
            return false;
        }
        MessagePump::shared().setWindowProcedure(SDL_GetWindowID(window_),
                                                 [this](const Message& m) { handleMessage(m); });
    }
    touchSupported_ = SDL_GetNumTouchDevices() > 0;
    return true;
}

bool EGLView::hasDisplay() {
    // Without X11 or Wayland SDL falls back to drivers that draw nowhere; a
    // game nobody can see must not start unless those were asked for.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    // An unknown driver, or one named explicitly through SDL_VIDEODRIVER, is accepted as is.
    if (!driver || (asked && *asked)) return true;
    return std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

bool EGLView::createContext() {
    glContext_ = SDL_GL_CreateContext(window_);
    if (!glContext_) {
        log("OpenGL context: %s", SDL_GetError());
        return false;
    }
    // glGetString and glewInit below need this context to be current.
    SDL_GL_MakeCurrent(window_, glContext_);

    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!isGLVersionSupported(version)) {
        char text[512];
        std::snprintf(text, sizeof text,
                      "OpenGL 1.5 or higher is required (your version is %s). Please upgrade the driver of "
                      "your video card.",
                      version ? version : "unknown");
        MessageBox::show("OpenGL version too old", text);
        return false;
    }

    // Makes GLEW look up entry points even when the extension string does not list them.
    glewExperimental = GL_TRUE;
    GLenum error = glewInit();
    // GLEW loads the GL functions first, then GLX's own extensions, which an
    // EGL context (Wayland, offscreen) does not have; the game needs none.
    if (error == GLEW_ERROR_NO_GLX_DISPLAY) error = GLEW_OK;
    if (error != GLEW_OK) {
        MessageBox::show("OpenGL error", reinterpret_cast<const char*>(glewGetErrorString(error)));
        return false;
    }
    // glewExperimental may leave a harmless GL error behind.
    while (glGetError() != GL_NO_ERROR) {
    }

    // These checks only log; neither stops start-up.
    if (GLEW_ARB_vertex_shader && GLEW_ARB_fragment_shader) {
        log("Ready for GLSL");
    } else {
        log("Not totally ready :(");
    }
    if (glewIsSupported("GL_VERSION_2_0")) {
        log("Ready for OpenGL 2.0");
    } else {
        log("OpenGL 2.0 not supported");
    }

    if (!bindFramebufferFunctions()) {
        MessageBox::show("OpenGL error",
                         "No OpenGL framebuffer support. Please upgrade the driver of your video card.");
        return false;
    }
    // Lets vertex shaders set the size of points.
    glEnable(GL_VERTEX_PROGRAM_POINT_SIZE);
    return true;
}

void EGLView::releaseContext() {
    if (!glContext_) return;
    SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(glContext_));
    glContext_ = nullptr;
}

bool EGLView::isGLVersionSupported(const char* version) {
    if (!version) return false;
    // The leading decimal number, read without the locale's decimal point.
    double value = 0;
    const char* p = version;
    // A version string that does not start with a digit is refused.
    if (*p < '0' || *p > '9') return false;
    for (; *p >= '0' && *p <= '9'; ++p) value = value * 10 + (*p - '0');
    if (*p == '.') {
        double scale = 0.1;
        for (++p; *p >= '0' && *p <= '9'; ++p, scale /= 10) value += (*p - '0') * scale;
    }
    // "4.6.0 ..." reads as 4.6 and passes, while "1.4 ..." reads as 1.4 and fails. The small
    // margin absorbs rounding in the summed digit fractions.
    return value >= 1.5 - 1e-9;
}

bool EGLView::bindFramebufferFunctions() {
    // A context that already has the core entry point needs no extension lookup.
    if (glGenFramebuffers) return true;
    log("OpenGL: glGenFramebuffers is NULL, try to detect an extension");

    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    const char* suffix = nullptr;
    // Substring search, so "GL_ARB_framebuffer_object" matches. ARB functions carry no suffix, and
    // EXT functions end in "EXT".
    if (extensions && std::strstr(extensions, "ARB_framebuffer_object")) {
        log("OpenGL: ARB_framebuffer_object is supported");
        suffix = "";
    } else if (extensions && std::strstr(extensions, "EXT_framebuffer_object")) {
        log("OpenGL: EXT_framebuffer_object is supported");
        suffix = "EXT";
    } else {
        log("OpenGL: No framebuffers extension is supported");
        log("OpenGL: Any call to Fbo will crash!");
        return false;
    }

    struct Slot {
        const char* name;
        void** function;
    };
    const Slot slots[] = {
        {"glIsRenderbuffer", reinterpret_cast<void**>(&__glewIsRenderbuffer)},
        {"glBindRenderbuffer", reinterpret_cast<void**>(&__glewBindRenderbuffer)},
        {"glDeleteRenderbuffers", reinterpret_cast<void**>(&__glewDeleteRenderbuffers)},
        {"glGenRenderbuffers", reinterpret_cast<void**>(&__glewGenRenderbuffers)},
        {"glRenderbufferStorage", reinterpret_cast<void**>(&__glewRenderbufferStorage)},
        {"glGetRenderbufferParameteriv", reinterpret_cast<void**>(&__glewGetRenderbufferParameteriv)},
        {"glIsFramebuffer", reinterpret_cast<void**>(&__glewIsFramebuffer)},
        {"glBindFramebuffer", reinterpret_cast<void**>(&__glewBindFramebuffer)},
        {"glDeleteFramebuffers", reinterpret_cast<void**>(&__glewDeleteFramebuffers)},
        {"glGenFramebuffers", reinterpret_cast<void**>(&__glewGenFramebuffers)},
        {"glCheckFramebufferStatus", reinterpret_cast<void**>(&__glewCheckFramebufferStatus)},
        {"glFramebufferTexture1D", reinterpret_cast<void**>(&__glewFramebufferTexture1D)},
        {"glFramebufferTexture2D", reinterpret_cast<void**>(&__glewFramebufferTexture2D)},
        {"glFramebufferTexture3D", reinterpret_cast<void**>(&__glewFramebufferTexture3D)},
        {"glFramebufferRenderbuffer", reinterpret_cast<void**>(&__glewFramebufferRenderbuffer)},
        {"glGetFramebufferAttachmentParameteriv",
         reinterpret_cast<void**>(&__glewGetFramebufferAttachmentParameteriv)},
        {"glGenerateMipmap", reinterpret_cast<void**>(&__glewGenerateMipmap)},
    };
    for (const Slot& slot : slots) {
        // The names are built as, for example, "glBindFramebuffer" + "EXT" =
        // "glBindFramebufferEXT". The result is written into GLEW's own pointer, so ordinary calls
        // reach it, and a name the driver lacks leaves that pointer null.
        std::string name = std::string(slot.name) + suffix;
        *slot.function = SDL_GL_GetProcAddress(name.c_str());
    }
    return true;
}

bool EGLView::isContextReady() { return window_ && glContext_; }

void EGLView::swapBuffers() {
    if (!window_) return;
    // Bars are cleared after the frame is drawn and before the swap, so they sit in the presented
    // image.
    paintLetterbox();
    SDL_GL_SwapWindow(window_);
}

void EGLView::setWaitForRefresh(bool wait) {
    // The swap interval applies to the current context, so there must be one.
    if (window_ && glContext_) SDL_GL_SetSwapInterval(wait ? 1 : 0);
}

void EGLView::show() {
    if (window_) SDL_ShowWindow(window_);
}

bool EGLView::isVisible() const { return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN); }

void EGLView::closeView() {
    if (window_) {
        // Destroying the window delivers its destruction message first,
        // which releases the context and posts the quit message.
        Message destroy;
        destroy.kind = Message::Destroy;
        destroy.windowId = SDL_GetWindowID(window_);
        // Sent before the window goes, so handleMessage releases the context while its window
        // still exists and posts the quit message.
        MessagePump::shared().send(destroy);
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    MessagePump::shared().setWindowProcedure(0, {});
    // The caller must not touch the view after this. The destructor then finds no context and no
    // window left to release.
    delete this;
}

void EGLView::setFrameSize(float width, float height) {
    EGLViewProtocol::setFrameSize(width, height);
    resizeClient(static_cast<int>(width), static_cast<int>(height));
    centerWindow();
}

void EGLView::setFrameZoomFactor(float zoom) {
    // windowZoom_ is the windowed zoom, which setFullscreen(false) restores; fullscreen computes
    // its own.
    windowZoom_ = zoom;
    // In fullscreen the window's zoom waits for the return to a window.
    if (fullscreen_) return;
    zoomFactor_ = zoom;
    resizeClient(static_cast<int>(frameSize_.width * zoom), static_cast<int>(frameSize_.height * zoom));
    centerWindow();
    applyPictureLayout();
}

// A 320x240 frame on 1920x1080 gives 6 across and 4 down, so the zoom is 4. An output smaller than
// the frame gives 0, which is raised to 1.
int EGLView::fittingZoom(float frameWidth, float frameHeight, int outputWidth, int outputHeight) {
    if (frameWidth <= 0 || frameHeight <= 0) return 1;
    const int across = static_cast<int>(static_cast<float>(outputWidth) / frameWidth);
    const int down = static_cast<int>(static_cast<float>(outputHeight) / frameHeight);
    return std::max(1, std::min(across, down));
}

int EGLView::largestFittingZoom() const {
    if (!window_) return 1;
    int display = SDL_GetWindowDisplayIndex(window_);
    if (display < 0) display = 0;
    SDL_Rect bounds;
    if (SDL_GetDisplayUsableBounds(display, &bounds) != 0 && SDL_GetDisplayBounds(display, &bounds) != 0)
        return INT_MAX;  // nothing known of the screen: no limit
    int top = 0, left = 0, bottom = 0, right = 0;
    // The border is taken off the usable area so that the whole framed window fits.
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
    return fittingZoom(frameSize_.width, frameSize_.height, bounds.w - left - right, bounds.h - top - bottom);
}

void EGLView::setFullscreen(bool on) {
    if (!window_) return;
    if (on == fullscreen_) return;
    if (on) {
        int display = SDL_GetWindowDisplayIndex(window_);
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds) != 0) {
            log("Fullscreen: %s", SDL_GetError());
            return;
        }
        // A borderless window covering the display, rather than SDL's
        // fullscreen request: that request is carried out by the window
        // manager and does nothing on a display without one, while desktops
        // that have one treat a borderless window of the screen's size as
        // fullscreen all the same.
        fullscreen_ = true;
        SDL_SetWindowBordered(window_, SDL_FALSE);
        SDL_SetWindowSize(window_, bounds.w, bounds.h);
        SDL_SetWindowPosition(window_, bounds.x, bounds.y);
        // Computes the zoom and centring for the whole display.
        placePicture(bounds.w, bounds.h);
    } else {
        fullscreen_ = false;
        SDL_SetWindowBordered(window_, SDL_TRUE);
        // Returns to the zoom chosen for the window. pictureBottom() is 0 outside fullscreen, so
        // the picture sits at the origin.
        zoomFactor_ = windowZoom_;
        pictureLeft_ = pictureTop_ = 0;
        resizeClient(static_cast<int>(frameSize_.width * zoomFactor_),
                     static_cast<int>(frameSize_.height * zoomFactor_));
        centerWindow();
    }
    // Needed in both directions: the viewport must pick up the new zoom and offset.
    applyPictureLayout();
}

void EGLView::placePicture(int screenWidth, int screenHeight) {
    screenWidth_ = screenWidth;
    screenHeight_ = screenHeight;
    const int zoom = fittingZoom(frameSize_.width, frameSize_.height, screenWidth_, screenHeight_);
    zoomFactor_ = static_cast<float>(zoom);
    // Continuing the 320x240 example on 1920x1080 at zoom 4, the picture is 1280x960, so left =
    // 320 and top = 60.
    pictureLeft_ = (screenWidth_ - static_cast<int>(frameSize_.width) * zoom) / 2;
    pictureTop_ = (screenHeight_ - static_cast<int>(frameSize_.height) * zoom) / 2;
}

void EGLView::applyPictureLayout() {
    // Re-applies the viewport at the new zoom and place (and makes the
    // director, if this is the start-up's zoom).
    Director* director = Director::shared();
    // Setting the current projection again makes the director recompute the viewport through
    // setViewportInPoints.
    director->setProjection(director->getProjection());
}

int EGLView::getOutputWidth() const {
    return fullscreen_ ? screenWidth_ : static_cast<int>(frameSize_.width * zoomFactor_);
}

int EGLView::getOutputHeight() const {
    return fullscreen_ ? screenHeight_ : static_cast<int>(frameSize_.height * zoomFactor_);
}

void EGLView::setLetterboxColor(uint8_t r, uint8_t g, uint8_t b) {
    letterbox_[0] = static_cast<float>(r) / 255.0f;
    letterbox_[1] = static_cast<float>(g) / 255.0f;
    letterbox_[2] = static_cast<float>(b) / 255.0f;
}

void EGLView::paintLetterbox() {
    if (!fullscreen_) return;
    const int pictureWidth = static_cast<int>(frameSize_.width * zoomFactor_);
    const int pictureHeight = static_cast<int>(frameSize_.height * zoomFactor_);
    // In the example, 1080 - 60 - 960 = 60 rows lie below the picture.
    const int bottom = screenHeight_ - pictureTop_ - pictureHeight;  // GL rows start at the bottom
    // These are the left, right, bottom and top strips as x, y, width, height in GL window pixels.
    // In the example they are {0,0,320,1080}, {1600,0,320,1080}, {0,0,1920,60} and
    // {0,1020,1920,60}.
    const int bars[4][4] = {
        {0, 0, pictureLeft_, screenHeight_},
        {pictureLeft_ + pictureWidth, 0, screenWidth_ - pictureLeft_ - pictureWidth, screenHeight_},
        {0, 0, screenWidth_, bottom},
        {0, bottom + pictureHeight, screenWidth_, pictureTop_},
    };
    // The frame has been drawn; the bars are cleared around it and every
    // piece of state touched is put back.
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    GLint box[4];
    GLfloat clear[4];
    glGetIntegerv(GL_SCISSOR_BOX, box);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glEnable(GL_SCISSOR_TEST);
    glClearColor(letterbox_[0], letterbox_[1], letterbox_[2], 1.0f);
    for (const auto& bar : bars) {
        // A strip of zero width or height, where the picture meets that edge, is skipped.
        if (bar[2] <= 0 || bar[3] <= 0) continue;
        glScissor(bar[0], bar[1], bar[2], bar[3]);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glScissor(box[0], box[1], box[2], box[3]);
    if (!scissor) glDisable(GL_SCISSOR_TEST);
}

void EGLView::setIcon(const uint8_t* rgba, int width, int height) {
    if (!window_ || !rgba || width <= 0 || height <= 0) return;
    // The surface wraps the caller's pixels without copying them, as tightly packed rows of width
    // * 4 bytes.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba), width, height, 32,
                                                              width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return;
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
}

void EGLView::setViewportInPoints(float x, float y, float w, float h) {
    GLBox box = boxForPoints(x, y, w, h, zoomFactor_);
    // Shifts the box from picture coordinates to window pixels; both offsets are 0 outside
    // fullscreen.
    glViewport(box.x + pictureLeft_, box.y + pictureBottom(), box.width, box.height);
}

void EGLView::setScissorInPoints(float x, float y, float w, float h) {
    GLBox box = boxForPoints(x, y, w, h, zoomFactor_);
    glScissor(box.x + pictureLeft_, box.y + pictureBottom(), box.width, box.height);
}

Rect EGLView::getScissorRect() const {
    // The scissor box is in window pixels: undo the picture's place and the
    // zoom as well, so that the rectangle set in points reads back unchanged.
    Rect r = EGLViewProtocol::getScissorRect();
    const float left = static_cast<float>(pictureLeft_) / scaleX_;
    const float bottom = static_cast<float>(pictureBottom()) / scaleY_;
    return Rect((r.origin.x - left) / zoomFactor_, (r.origin.y - bottom) / zoomFactor_, r.size.width / zoomFactor_,
                r.size.height / zoomFactor_);
}

int EGLView::pictureBottom() const {
    if (!fullscreen_) return 0;
    // The GL row where the picture starts, counted from the bottom of the screen.
    return screenHeight_ - pictureTop_ - static_cast<int>(frameSize_.height * zoomFactor_);
}

void EGLView::resizeClient(int width, int height) {
    if (!window_) return;
    // The title is set only once a frame size is known.
    if (frameSize_.width > 0) SDL_SetWindowTitle(window_, viewName_);
    int oldWidth = 0, oldHeight = 0;
    SDL_GetWindowSize(window_, &oldWidth, &oldHeight);
    // SDL sizes the client area directly; the border is the window
    // manager's.
    SDL_SetWindowSize(window_, width, height);
    // Only an actual change is reported. handleMessage treats it as Restored, which calls the
    // application's onEnterForeground.
    if (oldWidth != width || oldHeight != height) {
        // A resized window is told at once, as a restored-size message.
        Message size = Message::size(Message::Restored);
        size.windowId = SDL_GetWindowID(window_);
        MessagePump::shared().send(size);
    }
}

void EGLView::centeredPosition(const IntRect& area, int windowWidth, int windowHeight, int& x, int& y) {
    // An area of {0,0,1920,1040} with a 1000x1000 window gives (460, 20). A non-positive result
    // falls back to the area's origin, keeping the top-left corner reachable.
    x = area.x + (area.width - windowWidth) / 2;
    y = area.y + (area.height - windowHeight) / 2;
    if (x <= 0) x = area.x;
    if (y <= 0) y = area.y;
}

void EGLView::centerWindow() {
    if (!window_) return;
    int display = SDL_GetWindowDisplayIndex(window_);
    if (display < 0) display = 0;
    SDL_Rect bounds;
    // The usable bounds leave out panels and docks, like the desktop minus
    // the taskbar.
    if (SDL_GetDisplayUsableBounds(display, &bounds) != 0 && SDL_GetDisplayBounds(display, &bounds) != 0) return;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    int x = 0, y = 0;
    // Centres the outer size, the client area plus the borders.
    centeredPosition(IntRect{bounds.x, bounds.y, bounds.w, bounds.h}, width + left + right, height + top + bottom,
                     x, y);
    // SDL positions the client area; the frame sits around it.
    SDL_SetWindowPosition(window_, x + left, y + top);
}

bool EGLView::handleMessage(const Message& message) {
    switch (message.kind) {
    case Message::Destroy:
        releaseContext();
        // The context is released before quitting, while the window it was made for still exists.
        MessagePump::shared().postQuit(0);
        return true;
    case Message::Size:
        if (Application* app = Application::shared()) {
            if (message.code == Message::Restored) app->onEnterForeground();
            if (message.code == Message::Minimised) app->onEnterBackground();
        }
        // The GL driver takes the new size of the window's buffers from the
        // next viewport.
        if (message.code == Message::Resized) applyPictureLayout();
        return true;
    case Message::Close:
        // Only a request: the director ends at its next frame and its
        // tear-down destroys the window.
        Director::shared()->requestEnd();
        return true;
    case Message::KeyDown: {
        // F11 switches fullscreen and still reaches the keys like any other.
        if (message.keyCode == KeyF11 && !message.repeat) toggleFullscreen();
        if (KeyboardDispatcher* keyboard = getKeyboardReceiver()) {
            keyboard->dispatchKey(message.keyCode, true, message.repeat);
        }
        int keypad = 0;
        // Escape and Shift+F1 mean back; Shift+F2 means menu. Without Shift, F1 and F2 only reach
        // the keyboard.
        bool shift = MessagePump::shared().isShiftDown();
        if (message.keyCode == VirtualKeys::Escape) {
            keypad = KeypadBack;
        } else if (message.keyCode == VirtualKeys::F1 && shift) {
            keypad = KeypadBack;
        } else if (message.keyCode == VirtualKeys::F2 && shift) {
            keypad = KeypadMenu;
        }
        if (keypad != 0 && keypadHandler_) {
            // A copy is called, so the handler can replace keypadHandler_ while it is running.
            std::function<void(int)> handler = keypadHandler_;
            handler(keypad);
        } else if (keypad != 0) {
            if (KeypadDispatcher* keypads = getKeypadReceiver()) keypads->dispatchKeypad(keypad);
        }
        return true;
    }
    case Message::KeyUp:
        if (KeyboardDispatcher* keyboard = getKeyboardReceiver()) {
            keyboard->dispatchKey(message.keyCode, false);
        }
        return true;
    case Message::SysKeyDown:
        // Alt+Return switches fullscreen; other system keys take the default path.
        if (message.keyCode != VirtualKeys::Return) return false;
        if (!message.repeat) toggleFullscreen();
        return true;
    case Message::Char:
        // Text input has no receivers in this program.
        return true;
    case Message::MouseMove:
    case Message::LeftButtonDown:
    case Message::LeftButtonUp:
        handleMouse(message);
        return true;
    case Message::Touch:
        handleTouch(message);
        return true;
    default:
        return false;
    }
}

bool EGLView::insideViewport(float x, float y) const {
    // An empty viewport rectangle accepts every point. y is flipped because the rectangle counts
    // from the bottom while messages count from the top.
    if (viewportRect_ == Rect()) return true;
    return viewportRect_.containsPoint(Point(x, frameSize_.height - y));
}

bool EGLView::toFramePixels(const Message& message, float& x, float& y) const {
    // In the fullscreen example, a click at (960, 540) becomes ((960 - 320) / 4, (540 - 60) / 4) =
    // (160, 120).
    x = static_cast<float>(message.x - pictureLeft_) / zoomFactor_;
    y = static_cast<float>(message.y - pictureTop_) / zoomFactor_;
    return x >= 0 && y >= 0 && x < frameSize_.width && y < frameSize_.height;
}

void EGLView::handleMouse(const Message& message) {
    // Mouse messages the system made up from touch contacts come again as
    // touch messages.
    if (touchSupported_ && message.fromTouch) return;
    if (!touchReceiver_) return;
    // The mouse acts as a single touch with id 0.
    intptr_t id = 0;
    float x = 0, y = 0;
    const bool onPicture = toFramePixels(message, x, y);
    switch (message.kind) {
    case Message::LeftButtonDown:
        // Only the left button alone starts a touch, and only on the picture inside the viewport.
        if (message.buttons == Message::MkLButton && onPicture && insideViewport(x, y)) {
            mouseCaptured_ = true;
            SDL_CaptureMouse(SDL_TRUE);
            beginTouches(1, &id, &x, &y);
        }
        break;
    case Message::MouseMove:
        // A move counts only while the left button alone is still held.
        if (mouseCaptured_ && message.buttons == Message::MkLButton) moveTouches(1, &id, &x, &y);
        break;
    case Message::LeftButtonUp:
        // Release ends the touch wherever the pointer is, even off the picture, so every begun
        // touch is ended.
        if (mouseCaptured_) {
            mouseCaptured_ = false;
            SDL_CaptureMouse(SDL_FALSE);
            endTouches(1, &id, &x, &y);
        }
        break;
    default: break;
    }
}

void EGLView::handleTouch(const Message& message) {
    if (!touchReceiver_) return;
    // The contact's id comes from code, so several fingers stay distinct.
    intptr_t id = message.code;
    // Contacts are converted like the mouse, to frame pixels.
    float x = 0, y = 0;
    const bool onPicture = toFramePixels(message, x, y);
    // Points outside the viewport are dropped in every phase. Only a touch-down must also be on
    // the picture, so moves and releases may carry coordinates outside the frame.
    if (!insideViewport(x, y)) return;
    // The phase is a bit set, tested in the order down, move, up.
    if (message.touchPhase & Message::TouchDown) {
        if (!onPicture) return;
        beginTouches(1, &id, &x, &y);
    } else if (message.touchPhase & Message::TouchMove) {
        moveTouches(1, &id, &x, &y);
    } else if (message.touchPhase & Message::TouchUp) {
        endTouches(1, &id, &x, &y);
    }
}

}  // namespace vm
