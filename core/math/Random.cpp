#include "core/math/Random.h"

namespace
{
constexpr int kMiddle = 175;
constexpr uint32_t kUpperMask = 0xFFF80000u;
constexpr uint32_t kLowerMask = 0x0007FFFFu;
constexpr uint32_t kMatrixA = 0xEABD75F5u;
constexpr uint32_t kTemperB = 0x655E5280u;
constexpr uint32_t kTemperC = 0xFFD58000u;
constexpr uint32_t kSeedMultiplier = 29943829u;

inline uint32_t Twist(uint32_t word, uint32_t next, uint32_t middle)
{
    const uint32_t y = (word & kUpperMask) | (next & kLowerMask);
    return middle ^ (y >> 1) ^ ((next & 1u) ? kMatrixA : 0u);
}
} // namespace

// Seeded with 0, so every run draws the same sequence until something reseeds
// it; built right after the reference-count lock.
__attribute__((init_priority(106))) TRandomMersenne GRand(0);

void TRandomMersenne::RandomInit(int seed)
{
    // Unsigned arithmetic gives the 32-bit wrap-around of seed · 29,943,829 − 1.
    uint32_t s = static_cast<uint32_t>(seed);
    for (int i = 0; i < kStateWords; ++i)
    {
        s = s * kSeedMultiplier - 1u;
        m_words[i] = s;
    }
    m_index = kStateWords;
}

// In place and in order, so the wrapped reads of the later words see words
// already renewed.
void TRandomMersenne::Regenerate()
{
    for (int k = 0; k < kStateWords - 1; ++k)
        m_words[k] = Twist(m_words[k], m_words[k + 1], m_words[(k + kMiddle) % kStateWords]);
    m_words[kStateWords - 1] = Twist(m_words[kStateWords - 1], m_words[0], m_words[kMiddle - 1]);
    m_index = 0;
}

uint32_t TRandomMersenne::BRandom()
{
    if (m_index >= kStateWords)
        Regenerate();
    uint32_t y = m_words[m_index++];
    y ^= y >> 11;
    y ^= (y << 7) & kTemperB;
    y ^= (y << 15) & kTemperC;
    y ^= y >> 17;
    return y;
}

float TRandomMersenne::Random() { return static_cast<float>(static_cast<double>(BRandom()) * (1.0 / 4294967296.0)); }

int TRandomMersenne::IRandom(int min, int max)
{
    // The span and the sum are taken in 64 bits so that extreme ranges do not
    // overflow; within int range the results are those of 32-bit arithmetic.
    const float span = static_cast<float>(static_cast<int64_t>(max) - min + 1);
    const float x = span * Random();
    const int64_t result = static_cast<int64_t>(x) + min;
    return result > max ? max : static_cast<int>(result);
}
