#include "engine/platform/EGLView.h"

namespace vm {

// Linux executables carry no icon resources; the game sets a picture instead.
bool EGLView::setIconResource(int) { return false; }

}  // namespace vm
