#pragma once

#include <string>

namespace vm {

// The system's own modal error box with one OK button and no owner window:
// SDL's on Linux (NativeMessageBoxPosix.cpp), MessageBoxW on Windows
// (NativeMessageBoxWindows.cpp). Use MessageBox::show, which also logs.
void showNativeMessageBox(const std::string& title, const std::string& text);

}  // namespace vm
