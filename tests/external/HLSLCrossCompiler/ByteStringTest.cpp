#include "external/HLSLCrossCompiler/src/cbstring/bstrlib.h"
#include "tests/external/HLSLCrossCompiler/FailingAllocator.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace
{
using shaderasm::FailingAllocator;

std::string Text(const ByteString* b) { return std::string(reinterpret_cast<const char*>(b->data), b->length); }

// Owns a byte string for the length of a test.
struct Owned
{
    explicit Owned(ByteString* b)
        : b(b)
    {
    }
    ~Owned()
    {
        if (b != nullptr)
            bdestroy(b);
    }
    ByteString* operator->() const { return b; }
    ByteString* b;
};

TEST(ByteString, CreationRoundsCapacityByTheGrowthRule)
{
    const struct
    {
        const char* text;
        int capacity;
    } cases[] = {{"", 8}, {"abcdef", 8}, {"abcdefg", 16}, {"abcdefghijklmno", 32}};
    for (const auto& c : cases)
    {
        Owned b(bfromcstr(c.text));
        ASSERT_NE(b.b, nullptr);
        EXPECT_EQ(b->capacity, c.capacity) << c.text;
        EXPECT_EQ(b->length, static_cast<int>(strlen(c.text)));
        EXPECT_EQ(b->data[b->length], 0);
    }
    Owned reserved(bfromcstralloc(1024, "ab"));
    EXPECT_GE(reserved->capacity, 1024);
    EXPECT_EQ(Text(reserved.b), "ab");
}

TEST(ByteString, ConcatOfItselfDoublesTheContent)
{
    Owned b(bfromcstr("abcdef"));
    ASSERT_EQ(bconcat(b.b, b.b), BSTR_OK);
    EXPECT_EQ(Text(b.b), "abcdefabcdef");
    ASSERT_EQ(bconcat(b.b, b.b), BSTR_OK);
    EXPECT_EQ(Text(b.b), "abcdefabcdefabcdefabcdef");
    EXPECT_EQ(b->data[b->length], 0);
}

TEST(ByteString, AppendsBlocksCharactersAndTextsThatLieInsideTheTarget)
{
    Owned b(bfromcstr("abc"));
    ASSERT_EQ(bcatblk(b.b, b->data + 1, 2), BSTR_OK);
    ASSERT_EQ(bconchar(b.b, 'z'), BSTR_OK);
    ASSERT_EQ(bcatcstr(b.b, "0123456789012345678901234567890123456789"), BSTR_OK);
    EXPECT_EQ(Text(b.b), "abcbcz0123456789012345678901234567890123456789");
}

TEST(ByteString, CStringReplacesZeroBytes)
{
    const char bytes[] = {'a', 0, 'b'};
    Owned b(blk2bstr(bytes, 3));
    char* text = bstr2cstr(b.b, '-');
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "a-b");
    bcstrfree(text);
}

TEST(ByteString, FormattingGrowsUntilTheTextFits)
{
    const std::string hundred(100, 'q');
    Owned b(bfromcstr(">"));
    ASSERT_EQ(bformata(b.b, "%s", hundred.c_str()), BSTR_OK);
    EXPECT_EQ(Text(b.b), ">" + hundred);

    Owned made(bformat("%d-%s", 42, "x"));
    EXPECT_EQ(Text(made.b), "42-x");
}

int LimitedFormat(ByteString* b, int n, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    int result = bvcformata(b, n, format, arguments);
    va_end(arguments);
    return result;
}

TEST(ByteString, LimitedFormatReportsTheSizeToRetryWith)
{
    Owned b(bfromcstr("ab"));
    EXPECT_EQ(LimitedFormat(b.b, 16, "%d", 12345), BSTR_OK);
    EXPECT_EQ(Text(b.b), "ab12345");
    EXPECT_EQ(LimitedFormat(b.b, 4, "%s", "0123456789"), -10);
    EXPECT_EQ(Text(b.b), "ab12345");
    EXPECT_EQ(b->data[b->length], 0);
}

TEST(ByteString, ComparesAndSearches)
{
    Owned abc(bfromcstr("abc"));
    Owned abd(bfromcstr("abd"));
    Owned ab(bfromcstr("ab"));
    Owned bc(bfromcstr("bc"));
    Owned zz(bfromcstr("zz"));
    EXPECT_LT(bstrcmp(abc.b, abd.b), 0);
    EXPECT_GT(bstrcmp(abc.b, ab.b), 0);
    EXPECT_EQ(bstrcmp(abc.b, abc.b), 0);
    EXPECT_EQ(bstrcmp(abc.b, nullptr), SHRT_MIN);
    EXPECT_EQ(biseq(abc.b, abc.b), 1);
    EXPECT_EQ(biseq(abc.b, abd.b), 0);
    EXPECT_EQ(binstr(abc.b, 0, bc.b), 1);
    EXPECT_EQ(binstr(abc.b, 2, bc.b), -1);
    EXPECT_EQ(binstr(abc.b, 0, zz.b), -1);
}

TEST(ByteString, RangesAreClippedToTheSource)
{
    Owned source(bfromcstr("abcdef"));
    const struct
    {
        int left, length;
        const char* expected;
    } cases[] = {{1, 3, "bcd"}, {-2, 4, "ab"}, {4, 10, "ef"}, {9, 2, ""}, {2, -1, ""}};
    for (const auto& c : cases)
    {
        Owned part(bmidstr(source.b, c.left, c.length));
        ASSERT_NE(part.b, nullptr);
        EXPECT_EQ(Text(part.b), c.expected) << c.left << "," << c.length;
    }
    ASSERT_EQ(btrunc(source.b, 2), BSTR_OK);
    EXPECT_EQ(Text(source.b), "ab");
}

TEST(ByteString, InvalidArgumentsAreRefused)
{
    unsigned char storage[8] = {};
    ByteString broken{0, 0, storage}; // capacity 0
    Owned good(bfromcstr("ok"));
    EXPECT_EQ(bcatcstr(&broken, "x"), BSTR_ERR);
    EXPECT_EQ(bconcat(good.b, &broken), BSTR_ERR);
    EXPECT_EQ(bcatblk(good.b, "x", -1), BSTR_ERR);
    EXPECT_EQ(balloc(&broken, 16), BSTR_ERR);
    EXPECT_EQ(btrunc(good.b, -1), BSTR_ERR);
    EXPECT_EQ(bstr2cstr(&broken, ' '), nullptr);
    EXPECT_EQ(bfromcstr(nullptr), nullptr);
    EXPECT_EQ(blk2bstr(nullptr, 3), nullptr);
    EXPECT_EQ(bformata(good.b, nullptr), BSTR_ERR);
    EXPECT_EQ(Text(good.b), "ok");
}

TEST(ByteString, FailedGrowthKeepsTheContent)
{
    Owned b(bfromcstr("ab")); // capacity 8
    {
        FailingAllocator none(0);
        EXPECT_EQ(balloc(b.b, 100), BSTR_ERR);
        EXPECT_EQ(bcatblk(b.b, "0123456789", 10), BSTR_ERR);
        EXPECT_EQ(Text(b.b), "ab");
        // What fits in the room already there is appended before growing.
        EXPECT_EQ(bcatcstr(b.b, "cdefghijkl"), BSTR_ERR);
    }
    EXPECT_EQ(Text(b.b), "abcdefg");
    EXPECT_EQ(b->data[b->length], 0);
    EXPECT_EQ(b->capacity, 8);
    ASSERT_EQ(bcatcstr(b.b, "hij"), BSTR_OK);
    EXPECT_EQ(Text(b.b), "abcdefghij");
}

TEST(ByteString, FailedCreationReturnsNull)
{
    for (int allowed = 0; allowed < 2; allowed++)
    {
        FailingAllocator limit(allowed);
        EXPECT_EQ(bfromcstr("abc"), nullptr) << allowed;
        EXPECT_EQ(bformat("%d", 1), nullptr) << allowed;
    }
}

TEST(ByteString, GrowthKeepsTheContentAndItsTerminator)
{
    Owned b(bfromcstr("abc"));
    ASSERT_EQ(balloc(b.b, 100), BSTR_OK);
    EXPECT_EQ(b->capacity, 128);
    EXPECT_EQ(Text(b.b), "abc");
    EXPECT_EQ(b->data[3], 0);
    ASSERT_EQ(balloc(b.b, 50), BSTR_OK);
    EXPECT_EQ(b->capacity, 128);
    ASSERT_EQ(ballocmin(b.b, 2), BSTR_OK);
    EXPECT_EQ(b->capacity, 4);
    EXPECT_EQ(Text(b.b), "abc");
}
} // namespace
