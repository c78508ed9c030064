#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vm {

// A replayable list of key presses and releases, each due at a frame number.
// Text format, one event per line, '#' starts a comment:
//
//   # frame  action  key
//   30       press   Right     # down at 30, up at 31
//   60       down    Space
//   75       up      Space
//
// Keys are virtual-key names (Left, Up, Right, Down, Space, Return, Enter,
// Escape, Backspace, Tab, Shift, Control, F1..F12, a letter or a digit) or
// decimal key codes, in any case. "Alt+" before a key (Alt+Return) sends it
// with Alt held, as a system key.
class InputScript {
public:
    // A line per key event, about 20 bytes: 16 MiB is hours of frames with
    // an event on every one. Larger files, and files with a zero byte (not
    // text), are refused by load.
    static constexpr uint64_t kMaxFileSize = uint64_t(16) << 20;

    struct Event {
        uint32_t frame;
        int32_t keyCode;
        bool pressed;
        bool alt = false;  // with Alt held: a system key
    };

    // Parses text; on failure returns false and explains the first bad line.
    static bool parse(const std::string& text, InputScript& script, std::string& error);
    static bool load(const std::string& path, InputScript& script, std::string& error);
    static int32_t keyCodeForName(const std::string& name);

    // Events due at exactly this frame, in file order.
    std::vector<Event> eventsForFrame(uint32_t frame) const;
    const std::vector<Event>& events() const { return events_; }

private:
    std::vector<Event> events_;  // sorted by frame, file order kept within a frame
};

}  // namespace vm
