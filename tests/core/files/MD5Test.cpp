#include "core/files/MD5.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

std::string HexOf(const std::string& text)
{
    char out[33];
    return GCalculateMd5(text.data(), uint32_t(text.size()), out);
}

} // namespace

// The test suite of RFC 1321.
TEST(MD5, MatchesTheReferenceVectors)
{
    struct Case
    {
        const char* input;
        const char* digest;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HexOf(c.input), c.digest) << '"' << c.input << '"';
}

// Lengths around the padding borders; the digest must not depend on how the
// input is split between updates.
TEST(MD5, PaddingBordersAndSplitUpdatesAgree)
{
    for (uint32_t length : {55u, 56u, 63u, 64u, 65u, 127u, 128u, 1000u})
    {
        std::string text(length, '\0');
        for (uint32_t i = 0; i < length; ++i)
            text[i] = char('a' + i % 26);

        CMD5Hash whole;
        whole.Calculate(text.data(), length);

        MD5_CTX context;
        MD5Init(&context);
        for (uint32_t i = 0; i < length; i += 7)
            MD5Update(&context, reinterpret_cast<const uint8_t*>(text.data()) + i, length - i < 7 ? length - i : 7);
        MD5Final(&context);

        EXPECT_EQ(0, memcmp(whole.m_bytes, context.digest, 16)) << length;
    }
    // Known digests at two borders (55 and 56 bytes of 'a').
    EXPECT_EQ(HexOf(std::string(55, 'a')), "ef1772b6dff9a122358552954ad0df65");
    EXPECT_EQ(HexOf(std::string(56, 'a')), "3b0c8ac703f828b04c6c197006d17218");
}

TEST(MD5, HexFormKeepsLeadingZeroDigits)
{
    char out[33];
    GCalculateMd5("", 0, out);
    EXPECT_EQ(std::string(out).size(), 32u);
    EXPECT_EQ(out[0], 'd');
    // "a" digests to 0c..., whose first byte has a leading zero digit.
    GCalculateMd5("a", 1, out);
    EXPECT_EQ(std::string(out, 2), "0c");
}
