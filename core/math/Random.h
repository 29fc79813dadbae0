#pragma once
// TRandomMersenne: the engine's random-number generator, a Mersenne twister
// over 351 words (middle offset 175). Its sequence is part of the game's
// behaviour, so every step is bit-exact.
//
// GRand is the process-wide instance: seeded with 0 before the program's entry
// and reseeded with the calendar time whenever the game world is built; the
// scripts' random functions and the engine's random choices draw from it. It
// holds no lock: draws are defined only when made one at a time.

#include <cstdint>

class TRandomMersenne
{
public:
    static constexpr int kStateWords = 351;

    explicit TRandomMersenne(int seed = 0) { RandomInit(seed); }

    // Refills the state from seed; the next draw regenerates the state.
    void RandomInit(int seed);

    // The next 32 random bits.
    uint32_t BRandom();

    // A float in [0, 1]: the raw bits times 2^-32 in double precision, rounded
    // to single precision, so raw values from 0xFFFFFF80 up give exactly 1.0.
    float Random();

    // An integer from min to max, both included; max when max < min.
    int IRandom(int min, int max);

    // The state words, for inspection.
    const uint32_t* State() const { return m_words; }

private:
    void Regenerate();

    uint32_t m_words[kStateWords];
    int32_t m_index; // next word to hand out; kStateWords or more regenerates
};

extern TRandomMersenne GRand;
