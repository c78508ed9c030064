// Replaces one file again and again until it is killed, for the test that
// an interrupted save never loses the previous file, on every system:
//   save_writer FILE
// Each version is "N\n", 256 KiB of filler and "end N\n", so a reader can
// tell a whole version from a torn one. It prints "saved" once the first
// version is in place.
// On Windows SDL, linked in with the engine, supplies the entry point.
#include <SDL_main.h>

#include <cstdio>
#include <string>

#include "engine/data/AtomicFile.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: save_writer FILE\n");
        return 2;
    }
    for (unsigned long n = 1;; ++n) {
        const std::string number = std::to_string(n);
        const std::string bytes = number + "\n" + std::string(256 * 1024, char('a' + n % 26)) + "\nend " + number + "\n";
        if (!vm::replaceFileContents(argv[1], bytes.data(), bytes.size())) {
            std::fprintf(stderr, "save_writer: cannot replace %s\n", argv[1]);
            return 1;
        }
        if (n == 1) {
            std::puts("saved");
            std::fflush(stdout);
        }
    }
}
