#include "core/math/Random.h"

#include <gtest/gtest.h>

#include <cstdint>

// Expected words come from an independent model of the generator.

TEST(TRandomMersenne, SeedFillsStateBySeedFormula)
{
    TRandomMersenne r(0);
    EXPECT_EQ(r.State()[0], 0xFFFFFFFFu);
    EXPECT_EQ(r.State()[1], static_cast<uint32_t>(0u - 29943829u - 1u));
    EXPECT_EQ(r.State()[350], 0x3AC4BE1Du);
}

TEST(TRandomMersenne, FirstDrawsAreBitExact)
{
    struct SSequence
    {
        int seed;
        uint32_t words[5];
    };
    const SSequence cases[] = {
        {0, {0x0ACB5648u, 0x4ECDEDD8u, 0x42234EDBu, 0xAE4D6AF2u, 0xF2CFF883u}},
        {12345, {0xEF63DFD6u, 0x9D61958Cu, 0x97DFDBAFu, 0x547F5CBBu, 0x3BEEE7DBu}},
    };
    for (const SSequence& c : cases)
    {
        TRandomMersenne r(7);
        r.RandomInit(c.seed);
        for (uint32_t expected : c.words)
            EXPECT_EQ(r.BRandom(), expected) << "seed " << c.seed;
    }
}

// Draws 352 to 354 and 1000 come from the second and third regenerations,
// whose wrapped reads see words already renewed.
TEST(TRandomMersenne, LaterRegenerationsAreBitExact)
{
    TRandomMersenne r(0);
    uint32_t draws[1000];
    for (uint32_t& d : draws)
        d = r.BRandom();
    EXPECT_EQ(draws[351], 0xC2CEB11Fu);
    EXPECT_EQ(draws[352], 0x95477B00u);
    EXPECT_EQ(draws[353], 0xDDDD70B7u);
    EXPECT_EQ(draws[999], 0xEC971941u);
}

TEST(TRandomMersenne, RandomScalesRawBitsToUnitRange)
{
    TRandomMersenne r(0);
    EXPECT_EQ(r.Random(), static_cast<float>(0x0ACB5648u / 4294967296.0));
    EXPECT_EQ(r.Random(), static_cast<float>(0x4ECDEDD8u / 4294967296.0));
}

// Seed 1720423's 25th raw draw is 0xFFFFFFEE: above 0xFFFFFF80, so Random()
// gives exactly 1.0 and IRandom(0, 9) must still stay at 9.
TEST(TRandomMersenne, TopRawDrawGivesOneAndIRandomKeepsMax)
{
    constexpr int kSeed = 1720423;
    constexpr int kDrawsBefore = 24;

    TRandomMersenne raw(kSeed);
    for (int i = 0; i < kDrawsBefore; ++i)
        raw.BRandom();
    EXPECT_EQ(raw.BRandom(), 0xFFFFFFEEu);

    TRandomMersenne unit(kSeed);
    for (int i = 0; i < kDrawsBefore; ++i)
        unit.BRandom();
    EXPECT_EQ(unit.Random(), 1.0f);

    TRandomMersenne integer(kSeed);
    for (int i = 0; i < kDrawsBefore; ++i)
        integer.BRandom();
    EXPECT_EQ(integer.IRandom(0, 9), 9);
}

TEST(TRandomMersenne, IRandomSequenceAndBounds)
{
    TRandomMersenne r(0);
    const int expected[] = {0, 3, 2, 6, 9, 1, 1, 5, 0, 8};
    for (int e : expected)
        EXPECT_EQ(r.IRandom(0, 9), e);

    for (int i = 0; i < 100; ++i)
    {
        EXPECT_EQ(r.IRandom(5, 5), 5);
        EXPECT_EQ(r.IRandom(7, 3), 3);
        const int wide = r.IRandom(-2147483647 - 1, 2147483647);
        (void)wide; // the full int range must not overflow
    }
}

TEST(TRandomMersenne, GlobalStartsSeededWithZero)
{
    TRandomMersenne reference(0);
    EXPECT_EQ(GRand.State()[0], reference.State()[0]);
    EXPECT_EQ(GRand.State()[350], reference.State()[350]);
}
