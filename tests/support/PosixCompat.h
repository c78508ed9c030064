#pragma once

// The few POSIX calls the tests use, for the Windows test programs: the
// environment, scratch folders and two-argument mkdir. Linux has them all.
#ifdef _WIN32
#include <direct.h>
#include <process.h>

#include <cstdlib>
#include <random>
#include <string>

inline int setenv(const char* name, const char* value, int) { return _putenv_s(name, value); }
// An empty value removes the variable on Windows.
inline int unsetenv(const char* name) { return _putenv_s(name, ""); }
inline int mkdir(const char* path, int) { return _mkdir(path); }
// Replaces the trailing "XXXXXX" and makes the folder; nullptr on failure.
inline char* mkdtemp(char* pattern) {
    std::string text(pattern);
    if (text.size() < 6 || text.compare(text.size() - 6, 6, "XXXXXX") != 0) return nullptr;
    static std::mt19937 random{std::random_device{}()};
    const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (size_t i = text.size() - 6; i < text.size(); ++i) text[i] = letters[random() % 36];
        if (_mkdir(text.c_str()) == 0) {
            text.copy(pattern, text.size());
            return pattern;
        }
    }
    return nullptr;
}
#else
#include <sys/stat.h>
#include <unistd.h>
#endif
