#pragma once

namespace vm {

// Makes standard output and standard error reach the console or pipe the
// program was started from. On Windows the game is a window program with no
// console of its own: it attaches to its parent's console when its standard
// handles lead nowhere, and writes bytes unchanged ("\n" stays "\n", as a
// trace read by tools must). Nothing to do on Linux.
void attachParentConsole();

}  // namespace vm
