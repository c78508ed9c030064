/*
 * Parses a score's text into its settings, instruments and patterns, then flattens the order of
 * patterns into timed NoteEvents. Patterns are first held as per-channel lists of steps; the
 * second stage walks the order step by step, starting an event at each note and stretching the
 * open event on each hold, so a note's gate is its own step plus every hold after it. A looping
 * score lays its order out twice and reports the length of one pass.
 */
#include "Score.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "TextLines.h"

namespace mkit {

namespace {

// Scores write whole numbers also as "4.0".
bool toInt(const std::string& s, int& out) {
    // Accepts only whole values that fit an int, so "4.0" gives 4 while "4.5" fails.
    double d;
    if (!parseNumber(s, d) || d != std::floor(d) || std::fabs(d) > 2147483647.0) return false;
    out = static_cast<int>(d);
    return true;
}

// Maps a channel line's keyword to its index into the four-channel arrays, or -1 when the word
// names no channel.
int channelIndex(const std::string& name) {
    if (name == "p1") return 0;
    if (name == "p2") return 1;
    if (name == "w") return 2;
    if (name == "n") return 3;
    return -1;
}

// One step of a channel: Hold stretches the sounding note, Release ends it, Note starts a new one
// with instrument and midi.
struct Step {
    enum Kind { Hold, Release, Note } kind;
    const Instrument* instrument;
    double midi;
};

}  // namespace

int parseNoteName(const std::string& token) {
    static const int kOffsets[7] = {9, 11, 0, 2, 4, 5, 7};  // A..G from C
    // Letter, optional '#' or 'b', then a single octave digit: "C4" gives (4 + 1) * 12 + 0 = 60,
    // "A4" gives 69 and "Bb3" gives 58.
    if (token.size() < 2 || token[0] < 'A' || token[0] > 'G') return -1;
    int semitone = kOffsets[token[0] - 'A'];
    size_t i = 1;
    if (token[i] == '#') {
        ++semitone;
        ++i;
    } else if (token[i] == 'b') {
        --semitone;
        ++i;
    }
    if (i + 1 != token.size() || !isdigit(static_cast<unsigned char>(token[i]))) return -1;
    return (token[i] - '0' + 1) * 12 + semitone;
}

bool Score::loadFile(const std::string& path, std::string& error) {
    std::string text;
    return readTextFile(path, text, error) && loadText(text, path, error);
}

bool Score::loadText(const std::string& text, const std::string& sourceName, std::string& error) {
    TextLines lines(text, sourceName);
    // Prefixes the message with lines.where for the failing line and returns false, so each check
    // can return fail(...) directly.
    auto fail = [&](size_t line, const std::string& what) {
        error = lines.where(line) + ": " + what;
        return false;
    };
    std::map<std::string, std::array<std::vector<Step>, 4>> patterns;
    std::string currentPattern;
    std::vector<std::string> order;
    size_t orderLine = 0;
    // The instrument a channel line starts with carries over from the end of
    // that channel's previous line in the same pattern.
    std::array<const Instrument*, 4> current{};

    for (size_t i = 0; i < lines.count(); ++i) {
        const std::string& line = lines.text(i);
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> w = splitWords(line);
        // rate, tempo and steps each take one positive number; rate must also be one of the two
        // listed sample rates.
        if (w[0] == "rate" || w[0] == "tempo" || w[0] == "steps") {
            double v;
            if (w.size() != 2 || !parseNumber(w[1], v) || v <= 0) return fail(i, w[0] + " needs a positive number");
            if (w[0] == "rate") {
                if (v != 22050 && v != 44100) return fail(i, "rate must be 22050 or 44100");
                rate_ = static_cast<int>(v);
            } else if (w[0] == "tempo") {
                tempo_ = v;
            } else {
                steps_ = static_cast<int>(v);
            }
        } else if (w[0] == "loop") {
            if (w.size() != 2 || (w[1] != "yes" && w[1] != "no")) return fail(i, "loop is yes or no");
            loop_ = w[1] == "yes";
        } else if (w[0] == "instrument") {
            if (w.size() < 3) return fail(i, "instrument needs a name and a type");
            Instrument inst;
            if (w[2] == "pulse")
                inst.type = Instrument::Type::Pulse;
            else if (w[2] == "wave")
                inst.type = Instrument::Type::Wave;
            else if (w[2] == "noise")
                inst.type = Instrument::Type::Noise;
            else
                return fail(i, "type is pulse, wave or noise");
            // The default wave is a triangle: 0 rising to 15, then 15 falling to 0 over the 32
            // entries.
            for (int k = 0; k < 32; ++k) inst.wave[k] = k < 16 ? k : 31 - k;
            for (size_t k = 3; k < w.size(); ++k) {
                size_t eq = w[k].find('=');
                if (eq == std::string::npos) return fail(i, "'" + w[k] + "' is not KEY=VALUE");
                const std::string key = w[k].substr(0, eq), value = w[k].substr(eq + 1);
                double d;
                int n;
                if (key == "duty") {
                    if (!toInt(value, n) || (n != 12 && n != 25 && n != 50 && n != 75))
                        return fail(i, "duty is 12, 25, 50 or 75");
                    // A 12 means one eighth, 0.125, rather than 0.12.
                    inst.duty = n == 12 ? 0.125 : n / 100.0;
                } else if (key == "volume") {
                    if (!toInt(value, n) || n < 0 || n > 15) return fail(i, "volume is 0..15");
                    inst.volume = n;
                } else if (key == "envelope") {
                    if (!toInt(value, n) || n < -7 || n > 7) return fail(i, "envelope is -7..7");
                    inst.envelope = n;
                } else if (key == "floor") {
                    if (!toInt(value, n) || n < 0 || n > 15) return fail(i, "floor is 0..15");
                    inst.floor = n;
                } else if (key == "slide") {
                    if (!parseNumber(value, d)) return fail(i, "slide needs a number");
                    inst.slide = d;
                } else if (key == "vibrato") {
                    std::vector<double> parts;
                    std::istringstream in(value);
                    std::string part;
                    // Parts that do not parse are dropped before the count check, so the setting
                    // needs exactly three numeric parts.
                    while (std::getline(in, part, ','))
                        if (parseNumber(part, d)) parts.push_back(d);
                    if (parts.size() != 3) return fail(i, "vibrato is CENTS,RATE,DELAY");
                    inst.vibratoCents = parts[0];
                    inst.vibratoRate = parts[1];
                    inst.vibratoDelay = parts[2];
                } else if (key == "shape") {
                    if (value.size() != 32) return fail(i, "shape needs 32 hex digits");
                    for (int k = 0; k < 32; ++k) {
                        char c = static_cast<char>(toupper(static_cast<unsigned char>(value[k])));
                        if (!isxdigit(static_cast<unsigned char>(c))) return fail(i, "shape needs 32 hex digits");
                        // Each hex digit, either case, becomes one wave entry 0..15.
                        inst.wave[k] = isdigit(static_cast<unsigned char>(c)) ? c - '0' : c - 'A' + 10;
                    }
                } else if (key == "rate") {
                    if (!parseNumber(value, d) || d <= 0) return fail(i, "rate needs a positive number");
                    inst.noiseRate = d;
                } else if (key == "short") {
                    // Any value but "yes" turns short noise off without an error.
                    inst.shortNoise = value == "yes";
                } else if (key == "note") {
                    int m = parseNoteName(value);
                    if (m < 0) return fail(i, "note needs a note name such as C4");
                    inst.defaultNote = m;
                } else {
                    return fail(i, "unknown instrument setting '" + key + "'");
                }
            }
            // Settings are validated before the duplicate-name check, so a bad setting is reported
            // first.
            if (instruments_.count(w[1])) return fail(i, "instrument '" + w[1] + "' is defined twice");
            instruments_[w[1]] = inst;
        } else if (w[0] == "pattern") {
            if (w.size() != 2) return fail(i, "pattern needs a name");
            if (patterns.count(w[1])) return fail(i, "pattern '" + w[1] + "' is defined twice");
            currentPattern = w[1];
            // Creates the pattern even when no channel line follows, so it can be ordered and a
            // later duplicate is caught; the instruments carried per channel start empty again.
            patterns[currentPattern];
            current = {};
        } else if (w[0] == "order") {
            // A later order line replaces an earlier one; its line is kept for reporting unknown
            // pattern names.
            order.assign(w.begin() + 1, w.end());
            orderLine = i;
        } else if (channelIndex(w[0]) >= 0) {
            if (currentPattern.empty()) return fail(i, "a channel line outside a pattern");
            const int ch = channelIndex(w[0]);
            std::vector<Step>& steps = patterns[currentPattern][ch];
            for (size_t k = 1; k < w.size(); ++k) {
                const std::string& t = w[k];
                // '|' is a visual bar and adds no step; '@name' below switches the instrument
                // without taking a step either.
                if (t == "|") continue;
                if (t == ".") {
                    steps.push_back(Step{Step::Hold, nullptr, 0});
                } else if (t == "-") {
                    steps.push_back(Step{Step::Release, nullptr, 0});
                } else if (t[0] == '@') {
                    auto it = instruments_.find(t.substr(1));
                    if (it == instruments_.end()) return fail(i, "unknown instrument '" + t.substr(1) + "'");
                    current[ch] = &it->second;
                } else if (instruments_.count(t)) {
                    const Instrument* inst = &instruments_[t];
                    current[ch] = inst;
                    steps.push_back(Step{Step::Note, inst, inst->defaultNote});
                } else {
                    int midi = parseNoteName(t);
                    if (midi < 0) return fail(i, "'" + t + "' is neither a note, '.', '-' nor an instrument");
                    if (!current[ch]) return fail(i, "a note before any instrument on this channel");
                    steps.push_back(Step{Step::Note, current[ch], static_cast<double>(midi)});
                }
            }
        } else {
            return fail(i, "unknown statement '" + w[0] + "'");
        }
    }
    if (order.empty()) {
        error = sourceName + ": no order given";
        return false;
    }

    // Seconds per step: tempo 120 with 4 steps gives 60 / 120 / 4 = 0.125 s.
    const double stepTime = 60.0 / tempo_ / steps_;
    // Per channel, the note still sounding when a pattern ends carries on
    // into the next one when that begins with a hold.
    std::array<int, 4> open{-1, -1, -1, -1};
    size_t stepIndex = 0;
    // A looping score is laid out twice so that the second pass hears what
    // the first pass's end carries into it, as a player looping the file does.
    std::vector<std::string> passes = order;
    // open is not reset between patterns or passes, so the first pass's last notes can carry into
    // the second pass's opening holds.
    if (loop_) passes.insert(passes.end(), order.begin(), order.end());
    for (const std::string& name : passes) {
        auto it = patterns.find(name);
        if (it == patterns.end()) return fail(orderLine, "unknown pattern '" + name + "'");
        size_t length = 0;
        // A pattern's length is its longest channel; an empty channel is allowed and plays
        // releases throughout, but any other channel must match.
        for (const auto& ch : it->second) length = std::max(length, ch.size());
        for (int c = 0; c < 4; ++c)
            if (!it->second[c].empty() && it->second[c].size() != length) {
                error = sourceName + ": pattern '" + name + "' has channels of different lengths (" +
                        std::to_string(it->second[c].size()) + " and " + std::to_string(length) + " steps)";
                return false;
            }
        for (size_t s = 0; s < length; ++s) {
            const double t = (stepIndex + s) * stepTime;
            for (int c = 0; c < 4; ++c) {
                const auto& steps = it->second[c];
                Step step = steps.empty() ? Step{Step::Release, nullptr, 0} : steps[s];
                if (step.kind == Step::Hold) {
                    // A hold with no open note, such as one after a release, adds nothing.
                    if (open[c] >= 0) events_[open[c]].gate += stepTime;
                    continue;
                }
                // A release or a new note closes the channel's open event.
                open[c] = -1;
                if (step.kind == Step::Note) {
                    // Each event starts one step long at its step's time; later holds extend its
                    // gate.
                    events_.push_back(NoteEvent{c, t, stepTime, step.instrument, step.midi});
                    open[c] = static_cast<int>(events_.size()) - 1;
                }
            }
        }
        stepIndex += length;
    }
    // With a loop stepIndex spans both passes, so halving gives one pass: two 16-step patterns at
    // 0.125 s give 64 * 0.125 / 2 = 4 s.
    length_ = stepIndex * stepTime / (loop_ ? 2 : 1);
    return true;
}

}  // namespace mkit
