#pragma once

#include <cstdint>
#include <map>

#include "engine/core/Geometry.h"

namespace vm {

class EGLTouchDelegate;
class KeyboardDispatcher;
class KeypadDispatcher;
class Touch;

// The platform-independent half of the view: the frame size (the logical
// screen, in logical pixels), the design resolution that game coordinates
// are expressed in, and the scale factors and viewport rectangle between the
// two. Keeps a pointer to the touch receiver without owning it.
//
// The game sets a 160×144 frame and never changes the design resolution, so
// one design point is one logical pixel.
class EGLViewProtocol {
public:
    enum ResolutionPolicy : int32_t {
        ExactFit = 0,   // stretch the design area to the frame
        NoBorder = 1,   // fill the frame, cropping the design area
        ShowAll = 2,    // show the whole design area, with borders
        FixedHeight = 3,
        FixedWidth = 4,
        Unknown = 5,    // none chosen
    };

    EGLViewProtocol();
    virtual ~EGLViewProtocol();

    virtual void closeView() = 0;
    virtual bool isContextReady() = 0;
    virtual void swapBuffers() = 0;
    // On-screen keyboard switch; desktops have none.
    virtual void setIMEKeyboardState(bool open) { (void)open; }

    virtual Size getFrameSize() const { return frameSize_; }
    // Also sets the design resolution to the same size.
    virtual void setFrameSize(float width, float height);
    virtual Size getVisibleSize() const;
    virtual Point getVisibleOrigin() const;
    // Width or height 0 changes nothing.
    virtual void setDesignResolution(float width, float height, int32_t policy);
    virtual Size getDesignResolution() const { return designResolution_; }
    virtual void setTouchReceiver(EGLTouchDelegate* receiver) { touchReceiver_ = receiver; }
    // Where key messages go; the director hands its dispatchers over (plain
    // pointers: the director keeps them alive and takes them back first).
    void setKeyReceivers(KeyboardDispatcher* keyboard, KeypadDispatcher* keypad) {
        keyboardReceiver_ = keyboard;
        keypadReceiver_ = keypad;
    }
    virtual void setViewportInPoints(float x, float y, float w, float h);
    virtual void setScissorInPoints(float x, float y, float w, float h);
    virtual bool isScissorEnabled() const;
    virtual Rect getScissorRect() const;
    // Keeps at most 49 bytes; empty text is ignored.
    virtual void setViewName(const char* name);

    // Touches by platform id with positions in frame pixels. At most
    // MaxTouches are down at once; a begin for an id already down, or with
    // every slot taken, is ignored. Each touch gets the first free slot
    // number as its id. Updated touches go to the touch receiver as a set.
    static constexpr int MaxTouches = 5;
    virtual void beginTouches(int count, const intptr_t ids[], const float xs[], const float ys[]);
    virtual void moveTouches(int count, const intptr_t ids[], const float xs[], const float ys[]);
    virtual void endTouches(int count, const intptr_t ids[], const float xs[], const float ys[]);
    virtual void cancelTouches(int count, const intptr_t ids[], const float xs[], const float ys[]);

    const char* getViewName() const { return viewName_; }
    EGLTouchDelegate* getTouchReceiver() const { return touchReceiver_; }
    KeyboardDispatcher* getKeyboardReceiver() const { return keyboardReceiver_; }
    KeypadDispatcher* getKeypadReceiver() const { return keypadReceiver_; }
    Rect getViewportRect() const { return viewportRect_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    int32_t getResolutionPolicy() const { return resolutionPolicy_; }

    // The GL box (x, y, width, height) for a rectangle in points, each value
    // computed in float and truncated toward zero. zoom is 1 for the
    // protocol's own viewport and the window's zoom factor on the desktop.
    struct GLBox {
        int32_t x, y, width, height;
    };
    GLBox boxForPoints(float x, float y, float w, float h, float zoom) const;

protected:
    enum class TouchPhase { Began, Moved, Ended, Cancelled };
    void updateTouches(TouchPhase phase, int count, const intptr_t ids[], const float xs[], const float ys[]);

    EGLTouchDelegate* touchReceiver_ = nullptr;
    KeyboardDispatcher* keyboardReceiver_ = nullptr;
    KeypadDispatcher* keypadReceiver_ = nullptr;
    Size frameSize_;
    Size designResolution_;
    Rect viewportRect_;
    char viewName_[50] = {};
    float scaleX_ = 1;
    float scaleY_ = 1;
    int32_t resolutionPolicy_ = Unknown;

private:
    Touch* touches_[MaxTouches] = {};
    std::map<intptr_t, int> touchSlots_;  // platform id -> slot
};

}  // namespace vm
