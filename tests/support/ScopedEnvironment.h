#pragma once

#include <cstdlib>
#include <string>

#include "tests/support/PosixCompat.h"

namespace vm::test {

// Puts an environment variable back as it was when the scope ends, whatever
// the scope set it to meanwhile; programs started meanwhile inherit it.
//
//   ScopedEnvironment home("HOME", "/nonexistent");  // set now
//   ScopedEnvironment config("XDG_CONFIG_HOME");     // only kept
//   config.set(nullptr);                              // unset
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(const char* name) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
            hadOld_ = true;
        }
    }
    ScopedEnvironment(const char* name, const char* value) : ScopedEnvironment(name) { set(value); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment() { set(hadOld_ ? old_.c_str() : nullptr); }

    // nullptr unsets the variable.
    void set(const char* value) {
        if (value)
            setenv(name_, value, 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::string old_;
    bool hadOld_ = false;
};

}  // namespace vm::test
