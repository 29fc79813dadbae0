// Value converters: the accepted texts of each type, what a partial match
// leaves behind, the registry, and conversion of whole maps.
#include "core/files/FileDataConvert.h"
#include "core/math/Box.h"
#include "core/math/Vector.h"
#include "tests/core/files/FileSystemTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <map>
#include <string>

namespace
{

template <class T>
T Convert(CFileDataConvert::EFileDataConvertType type, const char* text, T initial)
{
    T value = initial;
    CFileDataConvert{type, &value}.DoIt(text);
    return value;
}

TEST(FileDataConvert, IntegersReadLikeStrtolAndSaturateTo32Bits)
{
    const std::pair<const char*, int32_t> cases[] = {
        {" 42abc", 42},
        {"abc", 0},
        {"-17", -17},
        {"+8", 8},
        {"0x10", 0},
        {"99999999999", INT32_MAX},
        {"-99999999999", INT32_MIN},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(Convert<int32_t>(CFileDataConvert::ConvertInt, text, 5), expected) << text;
}

TEST(FileDataConvert, FloatsReadLikeStrtodNarrowedToFloat)
{
    EXPECT_EQ(Convert<float>(CFileDataConvert::ConvertFloat, "1e3", 5.0f), 1000.0f);
    EXPECT_EQ(Convert<float>(CFileDataConvert::ConvertFloat, " -2.5x", 5.0f), -2.5f);
    EXPECT_EQ(Convert<float>(CFileDataConvert::ConvertFloat, "none", 5.0f), 0.0f);
    EXPECT_EQ(Convert<float>(CFileDataConvert::ConvertFloat, "1e300", 5.0f), HUGE_VALF);
    EXPECT_EQ(Convert<float>(CFileDataConvert::ConvertFloat, "-1e300", 5.0f), -HUGE_VALF);
}

TEST(FileDataConvert, VectorsScanBlanksFreelyAndStopAtTheFirstMismatch)
{
    const Vec2 initial{7.0f, 7.0f};
    for (const char* text : {"( 1.5, -2 )", "(1.5,-2)", "(\t1.5,\n  -2  )"})
    {
        const Vec2 v = Convert(CFileDataConvert::ConvertVec2, text, initial);
        EXPECT_EQ(v.x, 1.5f) << text;
        EXPECT_EQ(v.y, -2.0f) << text;
    }
    // The format has no blank before its comma, so a blank there is a
    // mismatch like a missing second number.
    for (const char* text : {"( 1.5 )", "( 1.5 , 2 )"})
    {
        const Vec2 partial = Convert(CFileDataConvert::ConvertVec2, text, initial);
        EXPECT_EQ(partial.x, 1.5f) << text;
        EXPECT_EQ(partial.y, 7.0f) << text;
    }
}

TEST(FileDataConvert, RangesAndBoxesFillTheirFloatsInOrder)
{
    Vec4 range[2] = {{9, 9, 9, 9}, {9, 9, 9, 9}};
    CFileDataConvert{CFileDataConvert::ConvertVec3Range, range}.DoIt("(1,2,3) (4,5,6)");
    EXPECT_EQ(range[0].x, 1.0f);
    EXPECT_EQ(range[0].z, 3.0f);
    EXPECT_EQ(range[0].w, 9.0f); // the fourth floats are left alone
    EXPECT_EQ(range[1].x, 4.0f);
    EXPECT_EQ(range[1].z, 6.0f);
    EXPECT_EQ(range[1].w, 9.0f);

    CFileDataConvert{CFileDataConvert::ConvertVec4Range, range}.DoIt("( 1, 2, 3, 4 ) ( 5, 6, 7, 8 )");
    const float* floats = &range[0].x;
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(floats[i], static_cast<float>(i + 1));

    Box box{{9, 9, 9}, {9, 9, 9}};
    CFileDataConvert{CFileDataConvert::ConvertBox, &box}.DoIt("( -1, -2, -3 ) ( 1, 2");
    EXPECT_EQ(box.min.x, -1.0f);
    EXPECT_EQ(box.min.z, -3.0f);
    EXPECT_EQ(box.max.x, 1.0f);
    EXPECT_EQ(box.max.y, 2.0f);
    EXPECT_EQ(box.max.z, 9.0f);
}

TEST(FileDataConvert, StringsLoseTheirFirstAndLastCharacterWhateverTheyAre)
{
    const std::pair<const char*, const char*> cases[] = {
        {"\"abc\"", "abc"}, {"abc", "b"}, {"\"\"", ""}, {"x", ""}, {"", ""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_STREQ(Convert(CFileDataConvert::ConvertString, text, String("old")).c_str(), expected) << text;
}

TEST(FileDataConvert, RegisteringATypeAgainReplacesItsConverter)
{
    CFileDataConvertRegistry registry;
    EXPECT_EQ(registry.Find(CFileDataConvert::ConvertInt), &FileDataConvertFunctionInt);
    EXPECT_EQ(registry.Find(CFileDataConvert::ConvertString), &FileDataConvertFunctionString);
    EXPECT_EQ(registry.Find(CFileDataConvert::ConvertTexture), nullptr);
    registry.RegisterConvertData(CFileDataConvert::ConvertInt, &FileDataConvertFunctionFloat);
    EXPECT_EQ(registry.Find(CFileDataConvert::ConvertInt), &FileDataConvertFunctionFloat);
}

TEST(FileDataConvert, TypeWithoutAConverterConvertsNothing)
{
    String target("untouched");
    CFileDataConvert{CFileDataConvert::ConvertShader, &target}.DoIt("\"shader\"");
    EXPECT_STREQ(target.c_str(), "untouched");
}

// A converter of the shell's kind, registered under type 8 for one test.
void CopyWholeText(void* target, const char* text) { *static_cast<String*>(target) = String(text); }

TEST(FileDataConvert, ShellConvertersRegisterIntoTheSharedRegistry)
{
    CFileDataConvertRegistry& registry = GetFileDataConvertRegistry();
    const FileDataConvertFunction before = registry.Find(CFileDataConvert::ConvertTexture);
    registry.RegisterConvertData(CFileDataConvert::ConvertTexture, &CopyWholeText);
    String target;
    CFileDataConvert{CFileDataConvert::ConvertTexture, &target}.DoIt("\"tex\"");
    EXPECT_STREQ(target.c_str(), "\"tex\"");
    registry.RegisterConvertData(CFileDataConvert::ConvertTexture, before);
}

class ConvertDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_values.Insert(String("Count"), String("3"));
        m_values.Insert(String("Name"), String("\"stone\""));
        m_values.Insert(String("Other"), String("x"));
    }

    TMap<String, String> m_values;
    int32_t m_count = 0;
    String m_name;
};

TEST_F(ConvertDataTest, NamedKeysConvertAndTheRestIsCollected)
{
    TArrayMap<String, CFileDataConvert> descriptors;
    descriptors.Insert(String("Count"), {CFileDataConvert::ConvertInt, &m_count});
    descriptors.Insert(String("Name"), {CFileDataConvert::ConvertString, &m_name});
    descriptors.Insert(String("Absent"), {CFileDataConvert::ConvertInt, &m_count});

    TMap<String, String> rest;
    rest.Insert(String("Other"), String("old"));
    ConvertData(m_values, descriptors, &rest);
    EXPECT_EQ(m_count, 3);
    EXPECT_STREQ(m_name.c_str(), "stone");
    ASSERT_EQ(rest.Count(), 1u);
    EXPECT_STREQ(rest.Find(String("Other"))->second.c_str(), "x");
}

TEST_F(ConvertDataTest, WithoutDescriptorsEveryEntryIsCollected)
{
    TMap<String, String> rest;
    ConvertData(m_values, TArrayMap<String, CFileDataConvert>(), &rest);
    EXPECT_EQ(rest.Count(), 3u);
    ConvertData(m_values, TArrayMap<String, CFileDataConvert>()); // converts and collects nothing
}

class ConvertFileTest : public CFileSystemTest
{
};

TEST_F(ConvertFileTest, LoadingConvertsTheNamedKeysOfTheFlatForm)
{
    WriteText("material.txt", "[Material]\nName = \"rock\"\nLayers = 4\nUnused = 1\n");
    int32_t layers = 0;
    String name;
    TMap<String, CFileDataConvert> descriptors;
    descriptors.Insert(String("Name"), {CFileDataConvert::ConvertString, &name});
    descriptors.Insert(String("Layers"), {CFileDataConvert::ConvertInt, &layers});
    ASSERT_TRUE(LoadKeyValueData(Files(), Game("material.txt"), descriptors));
    EXPECT_STREQ(name.c_str(), "rock");
    EXPECT_EQ(layers, 4);

    layers = 9;
    EXPECT_FALSE(LoadKeyValueData(Files(), Game("missing.txt"), descriptors));
    EXPECT_EQ(layers, 9);
}

} // namespace
