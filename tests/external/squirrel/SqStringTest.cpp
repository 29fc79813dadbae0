/*
 * Checks how strings are hashed and interned, so that equal bytes always lead to one object and
 * comparing pointers is enough. The hash covers only part of a long text, so lookup must also
 * compare the bytes when hashes match. The later cases follow a string through its life: added to
 * a growing table, removed with its last reference, and walked byte by byte.
 */
#include "tests/external/squirrel/ScriptMachineTest.h"

#include "external/squirrel/squirrel/sqstring.h"

#include <string>
#include <vector>

namespace
{
using ScriptString = ScriptMachineTest;

TEST(ScriptStringHash, KnownValuesAndCappedLength)
{
    const struct
    {
        std::string text;
        // The hash starts from the length, which is why empty text gives 0. "a" gives 1 ^ (32 +
        // 97) = 128. The byte 0xE9 counts as the signed value -23, widened to 65513: 1 ^ (32 +
        // 65513) = 65544.
        SQHash hash;
    } cases[] = {{"", 0}, {"a", 128}, {"abc", 200823}, {"\xE9", 65544}};
    for (const auto& c : cases)
        EXPECT_EQ(_hashstr(c.text.data(), static_cast<SQInteger>(c.text.size())), c.hash) << c.text;

    // A 64-byte text hashes its first 21 bytes, a 1000-byte text its first 32.
    std::string a(64, 'x'), b(64, 'x');
    // Index 21 is the first byte ignored and index 20 the last one hashed, so the two edits pin
    // the limit from both sides.
    b[21] = 'y';
    EXPECT_EQ(_hashstr(a.data(), 64), _hashstr(b.data(), 64));
    b[20] = 'y';
    EXPECT_NE(_hashstr(a.data(), 64), _hashstr(b.data(), 64));
    std::string c(1000, 'q'), d(1000, 'q');
    d[32] = 'r';
    EXPECT_EQ(_hashstr(c.data(), 1000), _hashstr(d.data(), 1000));
    d[31] = 'r';
    EXPECT_NE(_hashstr(c.data(), 1000), _hashstr(d.data(), 1000));
}

TEST_F(ScriptString, SameBytesGiveTheSameObject)
{
    SQObjectPtr abc(SQString::Create(ss, "abc"));
    // The explicit length cuts the text to "abc", which must find the existing object rather than
    // make a second one.
    SQObjectPtr prefix(SQString::Create(ss, "abcdef", 3));
    EXPECT_EQ(_string(abc), _string(prefix));
    EXPECT_EQ(_string(abc)->_len, 3);
    EXPECT_EQ(_string(abc)->_sharedstate, ss);
    EXPECT_STREQ(_stringval(abc), "abc");

    // With a length, the zero byte is part of the string; without one, the text ends at it. That
    // makes two different strings of lengths 3 and 1.
    SQObjectPtr withZero(SQString::Create(ss, "a\0b", 3));
    SQObjectPtr beforeZero(SQString::Create(ss, "a\0b"));
    EXPECT_NE(_string(withZero), _string(beforeZero));
    EXPECT_EQ(_string(withZero)->_len, 3);
    EXPECT_EQ(_string(beforeZero)->_len, 1);
    // The text lies past the declared one-character array: read it through a pointer.
    const SQChar* text = _stringval(withZero);
    EXPECT_EQ(text[3], '\0');
}

TEST_F(ScriptString, SharedPrefixStringsShareABucketAndStayDistinct)
{
    // The 21 common bytes are all that a 64-byte text has hashed, so both strings get the same
    // hash and only the remaining 43 bytes tell them apart.
    const std::string a = std::string(21, 'k') + std::string(43, 'a');
    const std::string b = std::string(21, 'k') + std::string(43, 'b');
    SQObjectPtr sa(SQString::Create(ss, a.data(), 64));
    SQObjectPtr sb(SQString::Create(ss, b.data(), 64));
    EXPECT_NE(_string(sa), _string(sb));
    EXPECT_EQ(_string(sa)->_hash, _string(sb)->_hash);
    EXPECT_EQ(_string(SQObjectPtr(SQString::Create(ss, b.data(), 64))), _string(sb));
}

TEST_F(ScriptString, TableGrowsWhenUsedPassesTheBucketCount)
{
    // A table of its own, so the shared state's strings don't count.
    StringTable* table;
    sq_new(table, StringTable);
    EXPECT_EQ(table->_numofslots, 4u);
    std::vector<SQString*> strings;
    std::vector<SQUnsignedInteger> bucketsAfter;
    // The table doubles when the count exceeds the buckets, not when it reaches them: the 5th
    // string moves it from 4 to 8, the 9th to 16 and the 17th to 32.
    for (int i = 0; i < 17; i++)
    {
        const std::string text = "s" + std::to_string(i);
        strings.push_back(table->Add(text.c_str(), -1));
        bucketsAfter.push_back(table->_numofslots);
    }
    EXPECT_EQ(bucketsAfter[3], 4u);
    EXPECT_EQ(bucketsAfter[4], 8u);
    EXPECT_EQ(bucketsAfter[15], 16u);
    EXPECT_EQ(bucketsAfter[16], 32u);
    // Every string is still found after the moves.
    for (int i = 0; i < 17; i++)
    {
        const std::string text = "s" + std::to_string(i);
        EXPECT_EQ(table->Add(text.c_str(), -1), strings[i]);
    }
    // These are raw pointers with no SQObjectPtr to release them, so each is removed by hand
    // before the table goes.
    for (SQString* s : strings)
        table->Remove(s);
    EXPECT_EQ(table->_slotused, 0u);
    EXPECT_EQ(table->_numofslots, 32u); // never shrinks
    sq_delete(table, StringTable);
}

TEST_F(ScriptString, ReleasingTheLastReferenceRemovesTheString)
{
    // The shared state already holds strings of its own, so the counts are compared with this
    // starting value.
    const SQUnsignedInteger used = ss->_stringtable->_slotused;
    SQObjectPtr s(SQString::Create(ss, "transient"));
    EXPECT_EQ(ss->_stringtable->_slotused, used + 1);
    SQString* first = _string(s);
    s.Null();
    EXPECT_EQ(ss->_stringtable->_slotused, used);
    SQObjectPtr again(SQString::Create(ss, "transient"));
    EXPECT_EQ(_string(again)->_uiRef, 1u);
    (void)first;
}

TEST_F(ScriptString, IterationGivesSignedBytes)
{
    SQObjectPtr s(SQString::Create(ss, "\x61\xC3\xA9"));
    SQObjectPtr pos, key, val;
    std::vector<std::pair<SQInteger, SQInteger>> seen;
    SQInteger next;
    // Next returns the position to pass in for the following step, or -1 at the end. The null pos
    // starts at the first byte.
    while ((next = _string(s)->Next(pos, key, val)) != -1)
    {
        seen.emplace_back(_integer(key), _integer(val));
        pos = next;
    }
    // Bytes above 127 come out negative: 0xC3 is 195 - 256 = -61 and 0xA9 is 169 - 256 = -87.
    const std::vector<std::pair<SQInteger, SQInteger>> expected = {{0, 97}, {1, -61}, {2, -87}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(_string(s)->Next(Str("x"), key, val), 1); // a non-integer position starts at 0
    EXPECT_EQ(_string(s)->Next(SQObjectPtr(SQInteger(-1)), key, val), -1);
}
} // namespace
