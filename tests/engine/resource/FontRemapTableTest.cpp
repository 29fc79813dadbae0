// The font remap table: its 70 keys, each served by the next file size with
// the ratio of the sizes as the nearest float, and the names it adds to the
// font files the resource system preloads.
#include "engine/resource/FontRemapTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
// Gives the float's bit pattern, so that scales are compared exactly; EXPECT_FLOAT_EQ would let
// neighbouring floats pass.
uint32_t Bits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

TEST(FontRemapTable, KeysServingFontsAndScales)
{
    // That is 35 sizes for each of vx_jp and vx_cn: 21 to 29, 31 to 39, 41 to 49 and 51 to 58.
    EXPECT_EQ(GFontRemapTable.GetEntries().Count(), 70u);
    // The scale is the size asked for over the size served: 21 / 30 = 0.7 is 0x3f333333 and 35 /
    // 40 = 0.875 is 0x3f600000.
    const struct
    {
        const char* key;
        const char* font;
        uint32_t scaleBits;
    } rows[] = {
        {"vx_jp_21", "vx_jp_30", 0x3f333333}, {"vx_jp_29", "vx_jp_30", 0x3f777777},
        {"vx_jp_31", "vx_jp_40", 0x3f466666}, {"vx_jp_39", "vx_jp_40", 0x3f79999a},
        {"vx_cn_35", "vx_cn_40", 0x3f600000}, {"vx_jp_41", "vx_jp_50", 0x3f51eb85},
        {"vx_jp_49", "vx_jp_50", 0x3f7ae148}, {"vx_jp_51", "vx_jp_59", 0x3f5d49c3},
        {"vx_jp_58", "vx_jp_59", 0x3f7ba938}, {"vx_cn_58", "vx_cn_59", 0x3f7ba938},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.key);
        const CFontRemapTable::SRemapEntry* entry = GFontRemapTable.GetRemapEntry(String(row.key));
        // Leaves the test on a null entry, as the next lines read through it.
        ASSERT_NE(entry, nullptr);
        EXPECT_STREQ(entry->m_font.c_str(), row.font);
        EXPECT_EQ(Bits(entry->m_scale), row.scaleBits);
    }
}

// Sizes that are served as files have no entry, 20 and 60 lie outside the range, and the case and
// the language part must match.
TEST(FontRemapTable, FilesSmallAndLargeSizesAndUpperCaseAreNoKeys)
{
    for (const char* name :
         {"vx_jp_30", "vx_jp_40", "vx_jp_50", "vx_jp_59", "vx_jp_20", "vx_jp_60", "VX_JP_21", "vx_cn_30", "vx_21", ""})
        EXPECT_EQ(GFontRemapTable.GetRemapEntry(String(name)), nullptr) << name;
}

TEST(FontRemapTable, DummyFilesFollowTheNamesAlreadyListed)
{
    TDynArray<String> files;
    for (const char* name : {"vx_jp_21", "generic", "vx_16"})
        files.PushBack(String(name));
    GFontRemapTable.FindDummyFiles(files);
    ASSERT_EQ(files.Count(), 73u);
    EXPECT_STREQ(files[0].c_str(), "vx_jp_21");
    EXPECT_STREQ(files[1].c_str(), "generic");
    EXPECT_STREQ(files[2].c_str(), "vx_16");
    int jp21 = 0;
    // Starts behind the 3 names that were there, as generic and vx_16 are no keys. The full list
    // holds vx_jp_21 twice, at index 0 and among the 70 added, which is why it has 3 + 70 = 73
    // names.
    for (uint32_t i = 3; i < files.Count(); ++i)
    {
        EXPECT_NE(GFontRemapTable.GetRemapEntry(files[i]), nullptr) << files[i].c_str();
        jp21 += std::strcmp(files[i].c_str(), "vx_jp_21") == 0;
    }
    EXPECT_EQ(jp21, 1) << "names already listed are not looked for";
}
} // namespace
