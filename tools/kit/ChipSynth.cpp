/*
 * Renders a Score into 16-bit samples. render sums every note into a float mix through addNote,
 * which generates a pulse, wave-table or noise voice. Each voice is shaped by a stepped volume
 * envelope, a short fade-in and a linear release. The mix then passes a high-pass and a low-pass
 * filter, is scaled by kMaster and is clamped to int16. A looping score is mixed over two periods
 * and only the second is returned; a one-shot score runs to the end of its last release and is
 * then trimmed and faded.
 */
#include "ChipSynth.h"

#include <algorithm>
#include <cmath>

namespace mkit {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRelease = 0.012;  // seconds; ends a note without a click
constexpr float kMaster = 0.24f;    // four full channels stay below clipping

double midiToHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

// Band-limits the pulse edges so high notes do not alias into hiss.
double polyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// The stepped volume (0..15) at time t into the note.
int envelopeAt(const Instrument& inst, double t) {
    if (inst.envelope == 0) return inst.volume;
    // The envelope's magnitude sets the step length in 64ths of a second. Envelope -3 with volume
    // 12 steps every 3/64 s, so at 0.1 s the volume is 10; it never drops below min(floor, volume)
    // or rises above 15.
    const double stepTime = std::abs(inst.envelope) / 64.0;
    const int steps = static_cast<int>(t / stepTime);
    if (inst.envelope < 0) return std::max(inst.volume - steps, std::min(inst.floor, inst.volume));
    return std::min(inst.volume + steps, 15);
}

}  // namespace

void ChipSynth::addNote(const NoteEvent& note, int rate, std::vector<float>& mix) {
    const Instrument& inst = *note.instrument;
    const size_t start = static_cast<size_t>(std::llround(note.start * rate));
    const size_t gateSamples = static_cast<size_t>(std::llround(note.gate * rate));
    // Gate plus the release tail: at 44100 Hz the 12 ms release adds 529 samples.
    const size_t total = gateSamples + static_cast<size_t>(kRelease * rate);
    const double baseHz = midiToHz(note.midi);
    double phase = 0;
    // The shift register is reseeded for each note, so every noise note replays the same sequence.
    uint32_t lfsr = 0x7FFF;
    double noiseClock = 0;
    int noiseBit = 1;

    for (size_t i = 0; i < total && start + i < mix.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const int volume = envelopeAt(inst, t);
        // Once a non-rising envelope reaches volume 0 it stays there, so the note stops early.
        if (volume == 0 && inst.envelope <= 0 && t > 0) break;
        double gain = volume / 15.0;
        if (i >= gateSamples) gain *= 1.0 - static_cast<double>(i - gateSamples) / (kRelease * rate);
        // A few samples of fade-in keep note starts from clicking.
        if (i < 24) gain *= (i + 1) / 24.0;

        // Pitch offset in semitones: slide per second, plus vibrato after its delay, with cents
        // turned into semitones.
        double semis = inst.slide * t;
        if (inst.vibratoCents > 0 && t > inst.vibratoDelay)
            semis += inst.vibratoCents / 100.0 * std::sin(2 * kPi * inst.vibratoRate * (t - inst.vibratoDelay));
        double sample = 0;
        switch (inst.type) {
            case Instrument::Type::Pulse: {
                // The phase step is capped at 0.5, half the sample rate. polyBLEP then smooths the
                // rising edge at the wrap and the falling edge at duty.
                const double dt = std::min(baseHz * std::pow(2.0, semis / 12.0) / rate, 0.5);
                sample = phase < inst.duty ? 1.0 : -1.0;
                sample += polyBlep(phase, dt);
                double falling = phase - inst.duty;
                if (falling < 0) falling += 1.0;
                sample -= polyBlep(falling, dt);
                phase += dt;
                if (phase >= 1.0) phase -= 1.0;
                break;
            }
            case Instrument::Type::Wave: {
                const double dt = baseHz * std::pow(2.0, semis / 12.0) / rate;
                // There are 32 table steps per cycle, and values 0..15 map to -1..1, since 0 / 7.5
                // - 1 = -1 and 15 / 7.5 - 1 = 1.
                sample = inst.wave[static_cast<int>(phase * 32) & 31] / 7.5 - 1.0;
                phase += dt;
                phase -= std::floor(phase);
                break;
            }
            case Instrument::Type::Noise: {
                // The noise clock follows the note relative to the instrument's default note,
                // doubling for each octave above it.
                const double clock = inst.noiseRate * std::pow(2.0, (note.midi - inst.defaultNote + semis) / 12.0);
                noiseClock += clock / rate;
                while (noiseClock >= 1.0) {
                    noiseClock -= 1.0;
                    // The XOR of the two lowest bits enters at bit 14, and also at bit 6 in short
                    // mode; the output is -1 when the low bit is set.
                    uint32_t bit = (lfsr ^ (lfsr >> 1)) & 1;
                    lfsr = (lfsr >> 1) | (bit << 14);
                    if (inst.shortNoise) lfsr = (lfsr & ~0x40u) | (bit << 6);
                    noiseBit = (lfsr & 1) ? -1 : 1;
                }
                sample = noiseBit;
                break;
            }
        }
        mix[start + i] += static_cast<float>(sample * gain);
    }
}

std::vector<int16_t> ChipSynth::render(const Score& score) {
    const int rate = score.rate();
    const size_t period = static_cast<size_t>(std::llround(score.length() * rate));
    size_t total = score.loops() ? 2 * period : period;
    if (!score.loops())
        for (const NoteEvent& e : score.events())
            total = std::max(total, static_cast<size_t>((e.start + e.gate + kRelease) * rate) + 2);
    std::vector<float> mix(total, 0.0f);
    for (const NoteEvent& e : score.events()) addNote(e, rate, mix);

    // Output stage: a DC-blocking high-pass (the pulse duties are lopsided)
    // and a gentle low-pass that takes the edge off the square waves.
    const float hpCoef = 0.995f;
    // A one-pole low-pass at 7000 Hz: at 44100 Hz the coefficient is 1 - exp(-0.997), about 0.63.
    const float lpCoef = static_cast<float>(1.0 - std::exp(-2 * kPi * 7000.0 / rate));
    float hpIn = 0, hpOut = 0, lp = 0;
    for (float& s : mix) {
        hpOut = s - hpIn + hpCoef * hpOut;
        hpIn = s;
        lp += lpCoef * (hpOut - lp);
        s = lp * kMaster;
    }

    size_t first = score.loops() ? period : 0;
    std::vector<int16_t> out;
    out.reserve(total - first);
    for (size_t i = first; i < total; ++i) {
        float v = std::clamp(mix[i], -1.0f, 1.0f);
        out.push_back(static_cast<int16_t>(std::lrint(v * 32767.0f)));
    }
    if (!score.loops()) {
        // End on silence: trim the quiet tail, then fade the last few ms.
        size_t end = out.size();
        while (end > 0 && std::abs(out[end - 1]) < 8) --end;
        out.resize(std::max<size_t>(end, 1));
        // The fade spans rate / 200 samples, 5 ms (220 at 44100 Hz), and the last sample is scaled
        // to 0.
        const size_t fade = std::min<size_t>(out.size(), rate / 200);
        for (size_t k = 0; k < fade; ++k) {
            size_t idx = out.size() - fade + k;
            out[idx] = static_cast<int16_t>(out[idx] * (1.0 - static_cast<double>(k + 1) / fade));
        }
    }
    return out;
}

}  // namespace mkit
