// Renders a chip score to a WAV file.
//
//   murk-synth SCORE OUT.wav
#include <cstdio>
#include <string>

#include "kit/ChipSynth.h"
#include "kit/Score.h"
#include "kit/WavFile.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: murk-synth SCORE OUT.wav\n");
        return 2;
    }
    mkit::Score score;
    std::string error;
    if (!score.loadFile(argv[1], error) || !mkit::writeWav(argv[2], mkit::ChipSynth::render(score), score.rate(), error)) {
        fprintf(stderr, "murk-synth: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
