#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace vm::fuzz {

// A fresh folder for fuzzers that read their input from a file, made once
// per process, memory-backed when possible: the stores under test sync every
// write to disk.
inline const std::string& scratchFolder() {
    static const std::string folder = [] {
        std::string pattern = access("/dev/shm", W_OK) == 0 ? "/dev/shm/murk-fuzz-XXXXXX" : "/tmp/murk-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        return pattern;
    }();
    return folder;
}

}  // namespace vm::fuzz
