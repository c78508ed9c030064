#pragma once

#include <functional>
#include <string>

namespace vm {

// A modal error box with an OK button and no owner window, for the few
// start-up failures the user must see. The text also goes to standard error.
// Tests install a recorder so nothing is shown; setting the environment
// variable MURK_NO_MESSAGE_BOX to a non-empty value suppresses the box too
// (unattended runs, where a box nobody can click would hang the process).
//
//   MessageBox::show("OpenGL error", "No OpenGL framebuffer support.");
class MessageBox {
public:
    using Recorder = std::function<void(const std::string& title, const std::string& text)>;

    static void show(const std::string& title, const std::string& text);
    // Replaces showing with recording; an empty recorder restores showing.
    static void setRecorder(Recorder recorder);
};

}  // namespace vm
