#include "engine/platform/NativeMessageBox.h"

#include <windows.h>

#include "engine/platform/WideText.h"

namespace vm {

void showNativeMessageBox(const std::string& title, const std::string& text) {
    // UTF-8 in, UTF-16 to the wide call: file names in the text stay intact.
    MessageBoxW(nullptr, widen(text).c_str(), widen(title).c_str(), MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

}  // namespace vm
