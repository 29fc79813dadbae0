/*
 * Pins the 16-bit words that Half4 packing yields, then checks that decoding inverts it. The
 * format has no infinity or NaN: exponent 31 holds ordinary values, and too large input,
 * infinities and the quiet NaN end at 0x7FFF or 0xFFFF. Ties round to the even mantissa.
 */
#include "core/math/HalfFloat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace
{
struct SHalfCase
{
    float value;
    uint16_t expected;
};

const SHalfCase kHalfCases[] = {
    {1.0f, 0x3C00},
    {-2.0f, 0xC000},
    {0.5f, 0x3800},
    {0.0f, 0x0000},
    {-0.0f, 0x8000},
    {65504.0f, 0x7BFF}, // largest ordinary half
    {65520.0f, 0x7C00}, // exponent 31 is an ordinary exponent
    {65536.0f, 0x7C00},
    {130944.0f, 0x7FFE}, // exponent 31, mantissa 0x3FE
    {131040.0f, 0x7FFF}, // saturation starts here
    {200000.0f, 0x7FFF},
    {-200000.0f, 0xFFFF},
    {std::numeric_limits<float>::infinity(), 0x7FFF},
    {-std::numeric_limits<float>::infinity(), 0xFFFF},
    {std::numeric_limits<float>::quiet_NaN(), 0x7FFF},
    {0.00006103515625f, 0x0400},  // 2^-14, smallest normal
    {0.000000059604645f, 0x0001}, // 2^-24, smallest denormal
    {-0.000000059604645f, 0x8001},
    {1e-30f, 0x0000},
    {1.00048828125f, 0x3C00}, // 1 + 2^-11: tie rounds to even (down)
    {1.00146484375f, 0x3C02}, // 1 + 3·2^-11: tie rounds to even (up)
};
} // namespace

TEST(Half4, PackingGivesExactWords)
{
    for (const SHalfCase& c : kHalfCases)
        EXPECT_EQ(Half4::FloatToHalf(c.value), c.expected) << "value " << c.value;
}

TEST(Half4, Set3PacksThreeAndSetsWToOne)
{
    const float v[3] = {1.0f, -2.0f, 0.5f};
    Half4 h{0, 0, 0, 0};
    h.Set3(v);
    EXPECT_EQ(h.x, 0x3C00);
    EXPECT_EQ(h.y, 0xC000);
    EXPECT_EQ(h.z, 0x3800);
    EXPECT_EQ(h.w, 0x3C00);
}

TEST(Half4, DecodingInvertsThePackingOfEveryWord)
{
    // The counter is 32 bits wide because a uint16_t would wrap after 0xFFFF and the loop would
    // not end. Word 0x8000 must decode to -0.0f, or its sign bit would be lost on the way back.
    for (uint32_t word = 0; word <= 0xFFFFu; ++word)
        ASSERT_EQ(Half4::FloatToHalf(Half4::HalfToFloat(static_cast<uint16_t>(word))), word) << "word " << word;
    EXPECT_EQ(Half4::HalfToFloat(0x7C00), 65536.0f);
    EXPECT_EQ(Half4::HalfToFloat(0x0001), 0.000000059604645f);
    // 0xB800 has the sign bit set, exponent 14 and mantissa 0, so it decodes to -2^(14-15) = -0.5.
    EXPECT_EQ(Half4::HalfToFloat(0xB800), -0.5f);
}
