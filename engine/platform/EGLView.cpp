#include "engine/platform/EGLView.h"

#include <GL/glew.h>
#include <SDL.h>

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

EGLView* sharedView = nullptr;

// Keypad event kinds.
constexpr int KeypadBack = 1;
constexpr int KeypadMenu = 2;

}  // namespace

EGLView* EGLView::shared() {
    if (sharedView) return sharedView;
    auto* view = new EGLView();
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
    if (!window_) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            log("SDL video: %s", SDL_GetError());
            return false;
        }
        requestGLContextAttributes();
        // No sizing border and no maximise box: a fixed-size window.
        window_ = SDL_CreateWindow(viewName_, 0, 0, 1000, 1000, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window_) {
            log("SDL window: %s", SDL_GetError());
            return false;
        }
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

bool EGLView::createContext() {
    glContext_ = SDL_GL_CreateContext(window_);
    if (!glContext_) {
        log("OpenGL context: %s", SDL_GetError());
        return false;
    }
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

    glewExperimental = GL_TRUE;
    GLenum error = glewInit();
    if (error != GLEW_OK) {
        MessageBox::show("OpenGL error", reinterpret_cast<const char*>(glewGetErrorString(error)));
        return false;
    }
    // glewExperimental may leave a harmless GL error behind.
    while (glGetError() != GL_NO_ERROR) {
    }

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
    if (*p < '0' || *p > '9') return false;
    for (; *p >= '0' && *p <= '9'; ++p) value = value * 10 + (*p - '0');
    if (*p == '.') {
        double scale = 0.1;
        for (++p; *p >= '0' && *p <= '9'; ++p, scale /= 10) value += (*p - '0') * scale;
    }
    return value >= 1.5 - 1e-9;
}

bool EGLView::bindFramebufferFunctions() {
    if (glGenFramebuffers) return true;
    log("OpenGL: glGenFramebuffers is NULL, try to detect an extension");

    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    const char* suffix = nullptr;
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
        std::string name = std::string(slot.name) + suffix;
        *slot.function = SDL_GL_GetProcAddress(name.c_str());
    }
    return true;
}

bool EGLView::isContextReady() { return window_ && glContext_; }

void EGLView::swapBuffers() {
    if (window_) SDL_GL_SwapWindow(window_);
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
        MessagePump::shared().send(destroy);
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    MessagePump::shared().setWindowProcedure(0, {});
    delete this;
}

void EGLView::setFrameSize(float width, float height) {
    EGLViewProtocol::setFrameSize(width, height);
    resizeClient(static_cast<int>(width), static_cast<int>(height));
    centerWindow();
}

void EGLView::setFrameZoomFactor(float zoom) {
    zoomFactor_ = zoom;
    resizeClient(static_cast<int>(frameSize_.width * zoom), static_cast<int>(frameSize_.height * zoom));
    centerWindow();
    // Re-applies the viewport at the new zoom.
    Director* director = Director::shared();
    director->setProjection(director->getProjection());
}

void EGLView::setViewportInPoints(float x, float y, float w, float h) {
    GLBox box = boxForPoints(x, y, w, h, zoomFactor_);
    glViewport(box.x, box.y, box.width, box.height);
}

void EGLView::setScissorInPoints(float x, float y, float w, float h) {
    GLBox box = boxForPoints(x, y, w, h, zoomFactor_);
    glScissor(box.x, box.y, box.width, box.height);
}

Rect EGLView::getScissorRect() const {
    // The scissor box is in window pixels: undo the zoom as well, so that
    // the rectangle set in points reads back unchanged.
    Rect r = EGLViewProtocol::getScissorRect();
    return Rect(r.origin.x / zoomFactor_, r.origin.y / zoomFactor_, r.size.width / zoomFactor_,
                r.size.height / zoomFactor_);
}

void EGLView::resizeClient(int width, int height) {
    if (!window_) return;
    if (frameSize_.width > 0) SDL_SetWindowTitle(window_, viewName_);
    int oldWidth = 0, oldHeight = 0;
    SDL_GetWindowSize(window_, &oldWidth, &oldHeight);
    // SDL sizes the client area directly; the border is the window
    // manager's.
    SDL_SetWindowSize(window_, width, height);
    if (oldWidth != width || oldHeight != height) {
        // A resized window is told at once, as a restored-size message.
        Message size = Message::size(Message::Restored);
        size.windowId = SDL_GetWindowID(window_);
        MessagePump::shared().send(size);
    }
}

void EGLView::centeredPosition(const IntRect& area, int windowWidth, int windowHeight, int& x, int& y) {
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
    centeredPosition(IntRect{bounds.x, bounds.y, bounds.w, bounds.h}, width + left + right, height + top + bottom,
                     x, y);
    // SDL positions the client area; the frame sits around it.
    SDL_SetWindowPosition(window_, x + left, y + top);
}

bool EGLView::handleMessage(const Message& message) {
    switch (message.kind) {
    case Message::Destroy:
        releaseContext();
        MessagePump::shared().postQuit(0);
        return true;
    case Message::Size:
        if (Application* app = Application::shared()) {
            if (message.code == Message::Restored) app->onEnterForeground();
            if (message.code == Message::Minimised) app->onEnterBackground();
        }
        return true;
    case Message::Close:
        // Only a request: the director ends at its next frame and its
        // tear-down destroys the window.
        Director::shared()->requestEnd();
        return true;
    case Message::KeyDown: {
        if (KeyboardDispatcher* keyboard = getKeyboardReceiver()) {
            keyboard->dispatchKey(message.keyCode, true);
        }
        int keypad = 0;
        bool shift = MessagePump::shared().isShiftDown();
        if (message.keyCode == VirtualKeys::Escape) {
            keypad = KeypadBack;
        } else if (message.keyCode == VirtualKeys::F1 && shift) {
            keypad = KeypadBack;
        } else if (message.keyCode == VirtualKeys::F2 && shift) {
            keypad = KeypadMenu;
        }
        if (keypad != 0 && keypadHandler_) {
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
    if (viewportRect_ == Rect()) return true;
    return viewportRect_.containsPoint(Point(x, frameSize_.height - y));
}

void EGLView::handleMouse(const Message& message) {
    // Mouse messages the system made up from touch contacts come again as
    // touch messages.
    if (touchSupported_ && message.fromTouch) return;
    if (!touchReceiver_) return;
    intptr_t id = 0;
    float x = static_cast<float>(message.x) / zoomFactor_;
    float y = static_cast<float>(message.y) / zoomFactor_;
    switch (message.kind) {
    case Message::LeftButtonDown:
        if (message.buttons == Message::MkLButton && insideViewport(x, y)) {
            mouseCaptured_ = true;
            SDL_CaptureMouse(SDL_TRUE);
            beginTouches(1, &id, &x, &y);
        }
        break;
    case Message::MouseMove:
        if (mouseCaptured_ && message.buttons == Message::MkLButton) moveTouches(1, &id, &x, &y);
        break;
    case Message::LeftButtonUp:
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
    intptr_t id = message.code;
    // Contacts are converted like the mouse, to frame pixels.
    float x = static_cast<float>(message.x) / zoomFactor_;
    float y = static_cast<float>(message.y) / zoomFactor_;
    if (!insideViewport(x, y)) return;
    if (message.touchPhase & Message::TouchDown) {
        beginTouches(1, &id, &x, &y);
    } else if (message.touchPhase & Message::TouchMove) {
        moveTouches(1, &id, &x, &y);
    } else if (message.touchPhase & Message::TouchUp) {
        endTouches(1, &id, &x, &y);
    }
}

}  // namespace vm
