#pragma once
#include <array>
#include <map>
#include <string>
#include <vector>

namespace mkit {

// An instrument of the four-channel chip: two pulse voices, a 4-bit wave
// voice and an LFSR noise voice, each with a stepped volume envelope in the
// handheld manner (a start volume 0..15 moved by one every n/64 s).
struct Instrument {
    enum class Type { Pulse, Wave, Noise };
    Type type = Type::Pulse;
    double duty = 0.5;                 // pulse: 0.125, 0.25, 0.5 or 0.75
    std::array<int, 32> wave{};        // wave: 32 samples 0..15
    int volume = 12;                   // 0..15 at note start
    int envelope = 0;                  // 0 holds; +n / -n: one step up / down every n/64 s
    int floor = 0;                     // a falling envelope stops here
    double vibratoCents = 0, vibratoRate = 0, vibratoDelay = 0;
    double slide = 0;                  // pitch glide, semitones per second
    double noiseRate = 8000;           // noise: LFSR clock in Hz at the default note
    bool shortNoise = false;           // noise: 7-bit LFSR, metallic
    double defaultNote = 60;           // MIDI note when triggered by name
};

// One note of one channel, in seconds from the start.
struct NoteEvent {
    int channel = 0;
    double start = 0;
    double gate = 0;
    const Instrument* instrument = nullptr;
    double midi = 60;
};

// A song or effect written as patterns of steps for the four channels.
//
//   rate 22050                 sample rate
//   tempo 120                  beats per minute
//   steps 4                    steps per beat
//   loop yes                   the file loops: its end joins its start
//   instrument lead pulse duty=25 volume=11 envelope=-4 floor=6 vibrato=15,5,0.3
//   instrument bass wave shape=0123456789ABCDEFFEDCBA9876543210 volume=15
//   instrument hat noise rate=20000 volume=8 envelope=-1 short=yes
//   pattern A
//   p1 @lead C5 . E5 . | G5 . - .
//   w  @bass C3 . . .  | G2 . . .
//   n  hat . hat hat   | . . hat .
//   order A A B A
//
// Channels are p1, p2 (pulse), w (wave), n (noise). A step is a note (C5,
// F#3, Bb2), '.' to hold, '-' to release, or an instrument's name to trigger
// it at its own note; "@name" switches the channel's instrument without
// taking a step and '|' is only for the eye. All channel lines of a pattern
// must have the same number of steps.
class Score {
public:
    bool loadFile(const std::string& path, std::string& error);
    bool loadText(const std::string& text, const std::string& sourceName, std::string& error);

    int rate() const { return rate_; }
    bool loops() const { return loop_; }
    double length() const { return length_; }  // seconds of one pass of the order
    // The notes of one pass, or of two passes back to back when the score loops.
    const std::vector<NoteEvent>& events() const { return events_; }

private:
    int rate_ = 22050;
    double tempo_ = 120;
    int steps_ = 4;
    bool loop_ = false;
    double length_ = 0;
    std::map<std::string, Instrument> instruments_;
    std::vector<NoteEvent> events_;
};

// MIDI note number of "C4", "F#3", "Bb2" (C4 = 60), or -1.
int parseNoteName(const std::string& token);

}  // namespace mkit
