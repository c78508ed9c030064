#include <SDL.h>
#include <SDL_syswm.h>
#include <windows.h>

#include "engine/platform/EGLView.h"

namespace vm {

bool EGLView::setIconResource(int id) {
    if (!window_) return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_WINDOWS) return false;
    HWND hwnd = info.info.win.window;
    HINSTANCE module = GetModuleHandleW(nullptr);
    // Shared icons live as long as the executable's module, so the window
    // may keep using them; they are never destroyed.
    auto load = [&](int size) {
        return static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, LR_SHARED));
    };
    HICON big = load(GetSystemMetrics(SM_CXICON));
    if (!big) return false;
    SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    if (HICON little = load(GetSystemMetrics(SM_CXSMICON)))
        SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(little));
    return true;
}

}  // namespace vm
