#include "engine/platform/Console.h"

namespace vm {

void attachParentConsole() {}

}  // namespace vm
