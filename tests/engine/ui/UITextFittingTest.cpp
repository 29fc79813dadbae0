// Text fitting over a counting measure (every character 10 pixels, or the
// font's size where the font name carries one): the binary search's
// answers and its number of measurements, the one-pixel allowance, and the
// scale and font steps of MatchFont.
#include "engine/console/CVar.h"
#include "engine/resource/ResourceVars.h"
#include "engine/ui/UIDialogQuestion.h"
#include "engine/ui/UITextFitting.h"
#include "engine/ui/UIVars.h"
#include "tests/support/GlobalStateTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
struct SMeasured
{
    std::string m_font;
    size_t m_length;
};
std::vector<SMeasured> GMeasured;

// Characters x 10, or x the size after the font name's last '_'.
float CountingMeasure(const wchar_t* text, const String& font)
{
    GMeasured.push_back({font.c_str(), std::wcslen(text)});
    const char* underscore = std::strrchr(font.c_str(), '_');
    const float advance = underscore ? static_cast<float>(std::atoi(underscore + 1)) : 10.0f;
    return static_cast<float>(std::wcslen(text)) * advance;
}

class UITextFitting : public TGlobalStateTest<>
{
protected:
    void SetUp() override
    {
        TGlobalStateTest<>::SetUp();
        GMeasured.clear();
        GUITextMeasure.Install(CountingMeasure);
    }
    void TearDown() override
    {
        GUITextMeasure.Reset();
        TGlobalStateTest<>::TearDown();
    }

    static UniString Text(size_t length) { return UniString(std::wstring(length, L'x').c_str()); }
    const String m_font{"generic"};
};

TEST_F(UITextFitting, FindMaxLengthWithLowEqualToHighMeasuresNothing)
{
    EXPECT_EQ(FindMaxLength(Text(30), 5.0f, m_font, 7, 7), 7);
    EXPECT_TRUE(GMeasured.empty());
}

TEST_F(UITextFitting, CutToLength)
{
    struct SCase
    {
        const char* what;
        size_t length;
        float width;
        size_t kept;
    };
    const SCase cases[] = {
        {"fits", 30, 300.0f, 30},
        {"one pixel too wide is kept", 30, 299.0f, 30},
        {"cut to the longest fitting prefix", 30, 192.0f, 19},
        {"exact prefix width", 30, 190.0f, 19},
        {"nothing fits", 30, 5.0f, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const UniString text = Text(c.length);
        const UniString cut = CutToLength(text, c.width, m_font);
        EXPECT_EQ(static_cast<size_t>(cut.Length()), c.kept);
        if (c.kept == c.length)
        {
            EXPECT_EQ(cut, text); // the same string
        }
    }
}

TEST_F(UITextFitting, ALongLineMeasuresLogarithmicallyManyPrefixes)
{
    const UniString cut = CutToLength(Text(1000), 4567.0f, m_font);
    EXPECT_EQ(cut.Length(), 456);
    ASSERT_FALSE(GMeasured.empty());
    EXPECT_EQ(GMeasured[0].m_length, 1000u); // the whole line first
    EXPECT_LE(GMeasured.size() - 1, 11u);
}

TEST_F(UITextFitting, MatchFontLowersTheScaleThenTheFontDownToTheSmallestSize)
{
    ASSERT_TRUE(VUIFont.Set(String("vx")));
    ASSERT_TRUE(VUIFontSizeMin.Set(27));
    String font("vx_30");
    // 10 characters of 30 pixels: 300 at scale 1, never within 100.
    const float scale = MatchFont(100.0f, font, 1.2f, Text(10), -1.0f, 15);
    EXPECT_FLOAT_EQ(scale, 1.0f);
    EXPECT_EQ(font, String("vx_27"));
    std::vector<std::string> fonts;
    for (const SMeasured& m : GMeasured)
        fonts.push_back(m.m_font);
    // The first width, four scale steps (1.15 to 1.0) in vx_30, then 29, 28, 27.
    const std::vector<std::string> expected = {"vx_30", "vx_30", "vx_30", "vx_30", "vx_30", "vx_29", "vx_28", "vx_27"};
    EXPECT_EQ(fonts, expected);
}

TEST_F(UITextFitting, MatchFontStopsAtTheFirstFit)
{
    String font("vx_30");
    // 10 x 30 x 1.1 - 1 = 329 fits 330 after two scale steps.
    EXPECT_FLOAT_EQ(MatchFont(330.0f, font, 1.2f, Text(10), -1.0f, 15), 1.1f);
    EXPECT_EQ(font, String("vx_30"));
    // A given text width that fits is not measured.
    GMeasured.clear();
    EXPECT_FLOAT_EQ(MatchFont(100.0f, font, 1.2f, Text(10), 100.0f, 15), 1.2f);
    EXPECT_TRUE(GMeasured.empty());
    // At scale 1 a font 26 fits 10 characters in 260.
    ASSERT_TRUE(VUIFont.Set(String("vx")));
    EXPECT_FLOAT_EQ(MatchFont(260.0f, font, 1.0f, Text(10), -1.0f, 15), 1.0f);
    EXPECT_EQ(font, String("vx_26"));
}

TEST_F(UITextFitting, GetSmallerFontStaysWithinEveryLimit)
{
    ASSERT_TRUE(VUIFont.Set(String("vx")));
    ASSERT_TRUE(VUIFontSizeMin.Set(15));
    ASSERT_TRUE(VUIFontSizeMax.Set(59));
    struct SCase
    {
        const char* font;
        int minSize, maxSize, step;
        const char* expected;
    };
    const SCase cases[] = {
        {"vx_30", 15, 99, 1, "vx_29"}, {"other_30", 15, 99, 2, ""}, {"vx_16", 16, 99, 1, ""},
        {"vx_15", 1, 99, 1, ""},       {"vx_61", 15, 99, 1, ""},    {"vx_30", 15, 20, 1, ""},
        {"generic", 15, 99, 1, ""},    {"vx_", 15, 99, 1, ""},      {"vx_3a", 15, 99, 1, ""},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.font);
        EXPECT_EQ(GetSmallerFont(String(c.font), c.minSize, c.maxSize, c.step), String(c.expected));
    }
}
} // namespace
