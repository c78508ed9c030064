/*
 * Turns a moves text into an input script of "frame action key" lines. movesToInput splits each
 * line into words and feeds them to Writer, which keeps the current frame, the held buttons and
 * the output. Each token writes its events at the current frame, then moves the frame on by the
 * time the game needs. Walk, drag and title-card timings are measured once from the rules and
 * padded by kRoomToSpare frames. finish refuses a script that ends with a button still held.
 */
#include "Moves.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <vector>

#include "game/level/rules/Rules.h"
#include "kit/TextLines.h"

namespace mlevel {

namespace {

// The rules measured once.
const rules::StepFrames& measured() {
    // A function-local static, so stepFrames runs only on first use.
    static const rules::StepFrames frames = rules::stepFrames();
    return frames;
}

constexpr int kRoomToSpare = 2;

}  // namespace

int MoveTimings::walk() { return measured().walkByKey + kRoomToSpare; }
int MoveTimings::drag() { return measured().dragByKey + kRoomToSpare; }
int MoveTimings::card() { return measured().titleCard + kRoomToSpare; }

namespace {

// Move names to the key the game reads for them (engine/platform/InputScript).
const std::map<std::string, std::string>& keys() {
    // Both step and hold look names up here, so a direction can be held as well as tapped.
    static const std::map<std::string, std::string> table = {
        {"U", "Up"},    {"D", "Down"},      {"L", "Left"},     {"R", "Right"},        {"A", "Space"},
        {"B", "Escape"}, {"Start", "Return"}, {"Select", "Backspace"},
    };
    return table;
}

bool isDirection(const std::string& move) { return move == "U" || move == "D" || move == "L" || move == "R"; }

class Writer {
public:
    explicit Writer(const std::string& sourceName) : sourceName_(sourceName) {}

    // wait, hold and release take their argument from rest, the words after them on the same line.
    // "A+L2" expands to hold A, then two L steps at drag timing, then release A.
    bool token(const std::string& word, size_t line, std::vector<std::string>& rest) {
        line_ = line;
        if (word == "card") return wait(MoveTimings::card());
        if (word == "wait") {
            if (rest.empty()) return fail("'wait' needs a number of frames, or seconds as '1.5s'");
            std::string amount = rest.front();
            rest.erase(rest.begin());
            return waitFor(amount);
        }
        if (word == "hold" || word == "release") {
            if (rest.empty()) return fail("'" + word + "' needs a button, as in '" + word + " A'");
            std::string button = rest.front();
            rest.erase(rest.begin());
            return word == "hold" ? hold(button) : release(button);
        }
        // "A+L2": grab with A, step, let go.
        size_t plus = word.find('+');
        if (plus != std::string::npos) {
            return hold(word.substr(0, plus)) && step(word.substr(plus + 1)) && release(word.substr(0, plus));
        }
        return step(word);
    }

    // held_ is ordered by name, so the alphabetically first held button is reported, at the last
    // line.
    bool finish(std::string& script) {
        if (!held_.empty()) {
            line_ = lastLine_;
            return fail(held_.begin()->first + " is still held at the end (write 'release " +
                        held_.begin()->first + "')");
        }
        script = out_.str();
        return true;
    }

    void setLastLine(size_t line) { lastLine_ = line; }
    const std::string& error() const { return error_; }

private:
    // line_ counts from 0, while messages count from 1.
    bool fail(const std::string& problem) {
        error_ = sourceName_ + ":" + std::to_string(line_ + 1) + ": " + problem;
        return false;
    }

    bool wait(int frames) {
        frame_ += frames;
        return true;
    }

    // Accepts whole frames, or seconds ending in 's', from 0 to 36000 either way; !(value >= 0)
    // also refuses NaN. Seconds are rounded up to frames at 60 per second, less a tiny margin, so
    // 1.5s gives exactly 90 while 0.01s gives 1.
    bool waitFor(const std::string& amount) {
        char* end = nullptr;
        double value = std::strtod(amount.c_str(), &end);
        const bool seconds = end && *end == 's' && end[1] == '\0';
        if (!end || end == amount.c_str() || (*end != '\0' && !seconds) || !(value >= 0) || value > 36000)
            return fail("'wait " + amount + "': give frames (30) or seconds (1.5s)");
        if (!seconds && value != std::floor(value)) return fail("'wait " + amount + "': frames are whole numbers");
        return wait(seconds ? int(std::ceil(value * 60 - 1e-9)) : int(value));
    }

    // The down event goes at the current frame and then one frame passes, so a hold followed at
    // once by a release spans kButton frames in all.
    bool hold(const std::string& button) {
        auto key = keys().find(button);
        if (key == keys().end()) return fail("unknown button '" + button + "'");
        if (held_.count(button)) return fail(button + " is already held");
        held_[button] = key->second;
        out_ << frame_ << " down " << key->second << "  # hold " << button << "\n";
        return wait(1);
    }

    bool release(const std::string& button) {
        if (!held_.count(button)) return fail(button + " is not held");
        out_ << frame_ << " up " << held_[button] << "  # release " << button << "\n";
        held_.erase(button);
        return wait(MoveTimings::kButton - 1);
    }

    // "R", "R3", "Start": taps, each followed by the time the game needs.
    bool step(const std::string& word) {
        size_t digits = word.size();
        while (digits > 0 && std::isdigit(static_cast<unsigned char>(word[digits - 1]))) --digits;
        const std::string move = word.substr(0, digits);
        int count = 1;
        if (digits < word.size()) {
            if (word.size() - digits > 3) return fail("'" + word + "': too many repeats");
            count = std::atoi(word.c_str() + digits);
            if (count < 1) return fail("'" + word + "': repeat at least once");
        }
        auto key = keys().find(move);
        if (key == keys().end()) return fail("unknown move '" + word + "'");
        if (held_.count(move)) return fail(move + " is held; tap it after 'release " + move + "'");
        const int frames = !isDirection(move) ? MoveTimings::kButton
                           : held_.count("A")  ? MoveTimings::drag()
                                               : MoveTimings::walk();
        for (int i = 0; i < count; ++i) {
            out_ << frame_ << " press " << key->second << "  # " << move << "\n";
            wait(frames);
        }
        return true;
    }

    std::string sourceName_;
    std::ostringstream out_;
    std::map<std::string, std::string> held_;
    long frame_ = 0;
    size_t line_ = 0;
    size_t lastLine_ = 0;
    std::string error_;
};

}  // namespace

// Words are taken from the front, so a token can consume the next words as its argument.
bool movesToInput(const std::string& text, const std::string& sourceName, std::string& script, std::string& error) {
    mkit::TextLines lines(text, sourceName);
    Writer writer(sourceName);
    for (size_t i = 0; i < lines.count(); ++i) {
        // The comment is cut off before commas become blanks, so "R,R # left, right" gives two R
        // moves.
        std::string line = lines.text(i).substr(0, lines.text(i).find('#'));
        for (char& c : line)
            if (c == ',') c = ' ';
        std::vector<std::string> words;
        std::istringstream in(line);
        for (std::string w; in >> w;) words.push_back(w);
        while (!words.empty()) {
            std::string word = words.front();
            words.erase(words.begin());
            if (!writer.token(word, i, words)) {
                error = writer.error();
                return false;
            }
        }
    }
    // Lets a button left held be reported at the file's last line.
    writer.setLastLine(lines.count() == 0 ? 0 : lines.count() - 1);
    std::string body;
    if (!writer.finish(body)) {
        error = writer.error();
        return false;
    }
    // Keeps only the part after the last '/'. With no '/', rfind gives npos and npos + 1 wraps to
    // 0, so the whole name is kept.
    const std::string file = sourceName.substr(sourceName.rfind('/') + 1);
    script = "# Made from " + file + " by murk-level moves; frame, action, key.\n" + body;
    return true;
}

}  // namespace mlevel
