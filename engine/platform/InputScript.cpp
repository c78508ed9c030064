/*
 * Reads key-event scripts into a list sorted by frame and hands out the events due at each frame.
 * Key names resolve in this order: the name table, then a single letter or digit, then F1 to F12,
 * then decimal codes. parse stops at the first bad line, numbering it in the error and echoing
 * words through shown. load checks size and zero bytes before parsing. eventsForFrame searches the
 * sorted list.
 */
#include "engine/platform/InputScript.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "engine/platform/FileSystem.h"
#include "engine/platform/input/VirtualKeys.h"

namespace vm {

namespace {

struct NamedKey {
    const char* name;
    int32_t code;
};

// "return" and "enter" give the same code.
constexpr NamedKey namedKeys[] = {
    {"backspace", VirtualKeys::Backspace}, {"tab", VirtualKeys::Tab},       {"return", VirtualKeys::Return},
    {"enter", VirtualKeys::Return},        {"shift", VirtualKeys::Shift},   {"control", VirtualKeys::Control},
    {"escape", VirtualKeys::Escape},       {"space", VirtualKeys::Space},   {"left", VirtualKeys::Left},
    {"up", VirtualKeys::Up},               {"right", VirtualKeys::Right},   {"down", VirtualKeys::Down},
};

std::string lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool parseNumber(const std::string& text, long maximum, long& value) {
    // Only digits pass, so signs and spaces fail. The cap of nine digits keeps strtol below
    // 999999999, which fits even a 32-bit long.
    if (text.empty() || !std::all_of(text.begin(), text.end(), ::isdigit) || text.size() > 9) return false;
    value = std::strtol(text.c_str(), nullptr, 10);
    return value <= maximum;
}

// A word of the script as a message shows it: printable ASCII kept, other
// bytes as \xNN, cut short, so binary junk never reaches the terminal raw.
std::string shown(const std::string& word) {
    // At most 24 bytes are shown; each escaped byte takes four characters.
    constexpr size_t kMostShown = 24;
    std::string out;
    for (size_t i = 0; i < word.size() && i < kMostShown; ++i) {
        const unsigned char c = static_cast<unsigned char>(word[i]);
        if (c >= 0x20 && c < 0x7f) {
            out += char(c);
        } else {
            char escaped[8];
            // Byte 7 shows as "\x07"; the 8-byte buffer holds those four characters and the
            // terminator.
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        }
    }
    if (word.size() > kMostShown) out += "...";
    return out;
}

}  // namespace

int32_t InputScript::keyCodeForName(const std::string& name) {
    std::string key = lowered(name);
    for (const NamedKey& named : namedKeys)
        if (key == named.name) return named.code;
    // A letter or digit gives its upper-case ASCII code: "a" gives 65 and "5" gives 53, so "5"
    // never reaches the decimal branch.
    if (key.size() == 1 && std::isalnum(static_cast<unsigned char>(key[0])))
        return std::toupper(static_cast<unsigned char>(key[0]));
    if (key.size() >= 2 && key[0] == 'f') {
        long n = 0;
        // F1 gives 112 and F12 gives 123. A lone "f" was already taken as the letter F (70); "f13"
        // fails here and also fails as a number, giving -1.
        if (parseNumber(key.substr(1), 12, n) && n >= 1) return static_cast<int32_t>(111 + n);
    }
    long code = 0;
    // Decimal codes 1 to 255 are accepted; "0" is refused.
    if (parseNumber(key, 255, code) && code > 0) return static_cast<int32_t>(code);
    return -1;
}

bool InputScript::parse(const std::string& text, InputScript& script, std::string& error) {
    std::vector<Event> events;
    std::istringstream lines(text);
    std::string line;
    for (int lineNumber = 1; std::getline(lines, line); ++lineNumber) {
        // Everything from '#' onward is dropped; a line left blank is skipped below, but still
        // counts toward the line number.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string frameText, action, keyName, extra;
        if (!(words >> frameText)) continue;
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(lineNumber) + ": " + why;
            return false;
        };
        // Exactly three words are required: fewer fail here, and more fail on the next line.
        if (!(words >> action >> keyName)) return fail("expected 'FRAME press|down|up KEY'");
        if (words >> extra) return fail("unexpected '" + shown(extra) + "'");
        long frame = 0;
        // The cap of 100000000 keeps the frame within uint32_t, so at + 1 below cannot overflow.
        if (!parseNumber(frameText, 100000000, frame)) return fail("bad frame number '" + shown(frameText) + "'");
        // The "alt+" prefix matches in any case and is removed before the name lookup, so a bare
        // "Alt+" leaves an empty name and fails as an unknown key.
        const bool alt = lowered(keyName).compare(0, 4, "alt+") == 0;
        int32_t code = keyCodeForName(alt ? keyName.substr(4) : keyName);
        if (code < 0) return fail("unknown key '" + shown(keyName) + "'");
        action = lowered(action);
        auto at = static_cast<uint32_t>(frame);
        if (action == "press") {
            events.push_back({at, code, true, alt});
            // press is down at its frame and up at the next frame.
            events.push_back({at + 1, code, false, alt});
        } else if (action == "down" || action == "up") {
            events.push_back({at, code, action == "down", alt});
        } else {
            return fail("unknown action '" + shown(action) + "'");
        }
    }
    // A stable sort keeps file order within a frame, so "60 down X" stays before a later "60 up
    // X".
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return a.frame < b.frame; });
    // script is only changed on success; a failed parse leaves its old events.
    script.events_ = std::move(events);
    return true;
}

bool InputScript::load(const std::string& path, InputScript& script, std::string& error) {
    // A folder opens as a stream too and reads as nothing: only a file will do.
    if (os::status(path).size > kMaxFileSize) {
        error = path + ": is larger than " + std::to_string(kMaxFileSize >> 20) + " MiB, too large for an input script";
        return false;
    }
    std::string text;
    if (!os::readAll(path, text)) {
        error = path + ": cannot be read";
        return false;
    }
    const size_t zero = text.find('\0');
    if (zero != std::string::npos) {
        error = path + ": is not a text file (byte " + std::to_string(zero) + " is zero)";
        return false;
    }
    if (!parse(text, script, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

std::vector<InputScript::Event> InputScript::eventsForFrame(uint32_t frame) const {
    // Binary search for the first event at frame, which depends on events_ being sorted; the loop
    // then collects the run of equal frames.
    auto first = std::lower_bound(events_.begin(), events_.end(), frame,
                                  [](const Event& e, uint32_t f) { return e.frame < f; });
    std::vector<Event> due;
    for (auto it = first; it != events_.end() && it->frame == frame; ++it) due.push_back(*it);
    return due;
}

}  // namespace vm
