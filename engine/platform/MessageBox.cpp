/*
 * Reports start-up errors. The text always goes to standard error first; then it goes to the
 * recorder if one is set, otherwise nowhere if the suppressing variable is non-empty, otherwise to
 * a native box. The recorder lives in a function-local static.
 */
#include "engine/platform/MessageBox.h"

#include <cstdio>
#include <cstdlib>

#include "engine/platform/NativeMessageBox.h"

namespace vm {

namespace {
MessageBox::Recorder& recorder() {
    static MessageBox::Recorder r;
    return r;
}
}  // namespace

void MessageBox::setRecorder(Recorder r) { recorder() = std::move(r); }

void MessageBox::show(const std::string& title, const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    if (recorder()) {
        // The recorder is copied before the call, so it may replace itself through setRecorder
        // without destroying the function that is running.
        Recorder r = recorder();
        r(title, text);
        return;
    }
    const char* suppress = std::getenv("MURK_NO_MESSAGE_BOX");
    if (suppress && *suppress) return;
    showNativeMessageBox(title, text);
}

}  // namespace vm
