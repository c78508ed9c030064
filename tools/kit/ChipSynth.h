#pragma once
#include <cstdint>
#include <vector>

#include "Score.h"

namespace mkit {

// Renders a score with our four-channel chip model into 16-bit mono samples.
// Every note starts its oscillator, envelope and noise register afresh, so a
// note sounds the same wherever it falls; that is what makes looping exact.
//
// A looping score (two passes of events) renders both passes and keeps the
// second: it starts with the tails of the first pass's last notes and the
// output filters have settled, so the file's last sample runs on into its
// first exactly as inside the song. A one-shot score renders until its last
// note has died away and ends on silence.
class ChipSynth {
public:
    static std::vector<int16_t> render(const Score& score);

    // Adds one note, unscaled (within -1..1 times volume / 15), into mix
    // from the sample at its start time.
    static void addNote(const NoteEvent& note, int rate, std::vector<float>& mix);
};

}  // namespace mkit
