#include "game/level/rules/GnuRandom.h"

GnuRandom::GnuRandom(unsigned seed) {
    // Every level state starts with a generator of seed 1 until the level
    // seeds it, and searches make many states: that one is seeded once.
    if (seed == 1) {
        static const GnuRandom first = seeded(1);
        *this = first;
        return;
    }
    *this = seeded(seed);
}

GnuRandom GnuRandom::seeded(unsigned seed) {
    // The seed as a signed 32-bit number, 0 taken as 1; each next word is
    // 16807 times the last modulo 2^31 - 1, without overflow (Schrage).
    GnuRandom g(Unseeded{});
    int32_t word = seed == 0 ? 1 : static_cast<int32_t>(seed);
    g.state_[0] = static_cast<uint32_t>(word);
    for (int i = 1; i < kDegree; ++i) {
        const int64_t hi = word / 127773;
        const int64_t lo = word % 127773;
        word = static_cast<int32_t>(16807 * lo - 2836 * hi);
        if (word < 0) word += 2147483647;
        g.state_[i] = static_cast<uint32_t>(word);
    }
    // The first 310 numbers are thrown away.
    for (int i = 0; i < 10 * kDegree; ++i) g.next();
    return g;
}

int32_t GnuRandom::next() {
    state_[front_] += state_[rear_];
    const int32_t result = static_cast<int32_t>(state_[front_] >> 1);
    front_ = (front_ + 1) % kDegree;
    rear_ = (rear_ + 1) % kDegree;
    return result;
}

int32_t GnuRandom::below(int32_t n) {
    if (!chooser_) return next() % n;
    if (made_ > kMaxChoices) return 0;
    int32_t outcome = 0;
    if (made_ < kMaxChoices) {
        sides_[made_] = static_cast<uint8_t>(n);
        if (made_ < given_) outcome = outcomes_[made_] % n;
    }
    ++made_;
    return outcome;
}

GnuRandom GnuRandom::chooser() {
    GnuRandom g(1);
    g.chooser_ = true;
    return g;
}

void GnuRandom::choose(const uint8_t* outcomes, int count) {
    given_ = static_cast<uint8_t>(count < kMaxChoices ? count : kMaxChoices);
    for (int i = 0; i < given_; ++i) outcomes_[i] = outcomes[i];
    made_ = 0;
}

bool GnuRandom::operator==(const GnuRandom& other) const {
    if (chooser_ || other.chooser_) return chooser_ == other.chooser_;
    if (front_ != other.front_ || rear_ != other.rear_) return false;
    for (int i = 0; i < kDegree; ++i)
        if (state_[i] != other.state_[i]) return false;
    return true;
}

uint64_t GnuRandom::hash(uint64_t seed) const {
    if (chooser_) return seed ^ 0x9e3779b97f4a7c15ull;
    uint64_t h = seed ^ (uint64_t(front_) << 8 | uint64_t(rear_));
    for (uint32_t word : state_) h = (h ^ word) * 0x100000001b3ull;
    return h;
}
