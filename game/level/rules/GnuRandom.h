#pragma once

#include <cstdint>

// The sequence of the GNU C library's srand(seed), rand(), rand() ... (the
// additive feedback generator of degree 31), on every system. A level's
// state owns one, so a copy of the state draws the same numbers as the
// original, and a fixed seed repeats a monster's walk exactly.
//
//   GnuRandom random(1);
//   int32_t coin = random.next() % 2;
class GnuRandom {
public:
    explicit GnuRandom(unsigned seed = 1);
    // The next number, 0 to 2147483647.
    int32_t next();
    // A number below n: next() % n, or, from a chooser, the chosen outcome.
    int32_t below(int32_t n);

    // For a search over every seed at once: a chooser has no sequence; it
    // answers each draw with an outcome chosen ahead (those given to
    // choose(), in turn, then 0) and notes how many draws were made and of
    // how many outcomes each, so that the search can try every other
    // outcome. All choosers are equal, whatever they were asked.
    static constexpr int kMaxChoices = 16;
    static GnuRandom chooser();
    bool isChooser() const { return chooser_; }
    void choose(const uint8_t* outcomes, int count);
    // Draws made since choose(); more than kMaxChoices count as kMaxChoices + 1.
    int drawsMade() const { return made_; }
    // Outcomes the draw at (below kMaxChoices) had to choose from.
    int sidesOf(int draw) const { return sides_[draw]; }

    bool operator==(const GnuRandom& other) const;
    bool operator!=(const GnuRandom& other) const { return !(*this == other); }
    // Folds the generator's position into a hash of a state.
    uint64_t hash(uint64_t seed) const;

private:
    struct Unseeded {};
    explicit GnuRandom(Unseeded) {}
    static GnuRandom seeded(unsigned seed);

    static constexpr int kDegree = 31;
    static constexpr int kSeparation = 3;
    uint32_t state_[kDegree] = {};
    int front_ = kSeparation;
    int rear_ = 0;
    bool chooser_ = false;
    uint8_t given_ = 0, made_ = 0;
    uint8_t outcomes_[kMaxChoices] = {};
    uint8_t sides_[kMaxChoices] = {};
};
