// MurmurHash2 with seeds: the standard values (seed 0 as the package index
// has always hashed), every tail length, and the value before the avalanche
// that state-name mixing spreads itself.
#include "core/base/MurmurHash.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(MurmurHash, SeededValuesAndTheValueBeforeTheAvalanche)
{
    struct SCase
    {
        const char* text;
        uint32_t seed;
        uint32_t mix;
        uint32_t hash;
    };
    // Reference values of an independent implementation.
    const SCase cases[] = {
        {"", 0x00000000u, 0x00000000u, 0x00000000u},
        {"a", 0x00000000u, 0x6eb797e0u, 0x92685f5eu},
        {"abcd", 0x00000000u, 0x83b21f23u, 0x26873021u},
        {"", 0xf32d15bdu, 0xf32d15bdu, 0xf2d73154u},
        {"a", 0xf32d15bdu, 0xfa90dea1u, 0x78fd9649u},
        {"ab", 0xf32d15bdu, 0xb1cdd236u, 0x8180d43bu},
        {"abc", 0xf32d15bdu, 0x29d4bbcbu, 0x8eb7ea6bu},
        {"abcd", 0xf32d15bdu, 0xfdf9bcdau, 0x516de9b9u},
        {"hello world", 0xa2c4fe78u, 0xafe18663u, 0xdfeb8b4fu},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        const uint32_t length = uint32_t(std::strlen(c.text));
        EXPECT_EQ(MurmurHash2Mix(c.text, length, c.seed), c.mix);
        EXPECT_EQ(MurmurHash2(c.text, length, c.seed), c.hash);
    }
    // Blocks are read byte by byte: an unaligned start gives the same value.
    alignas(4) const char buffer[] = "xabcd";
    EXPECT_EQ(MurmurHash2(buffer + 1, 4, 0), 0x26873021u);
}
