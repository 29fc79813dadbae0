// Line splitting over a measure of 10 pixels a character: the word mode's
// breaks at blanks and line breaks, its trimming and cuts inside words; the
// split-anywhere mode of the UI fonts; widths below one character.
#include "engine/console/CVar.h"
#include "engine/resource/ResourceVars.h"
#include "engine/ui/SplitToLines.h"
#include "engine/ui/UITextFitting.h"
#include "game/GlobalVars.h"
#include "tests/support/GlobalStateTest.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

namespace
{
float TenPixelsEach(const wchar_t* text, const String&) { return 10.0f * static_cast<float>(std::wcslen(text)); }

class SplitToLinesTest : public TGlobalStateTest<>
{
protected:
    void SetUp() override
    {
        TGlobalStateTest<>::SetUp();
        GUITextMeasure.Install(TenPixelsEach);
        VUIFont.ForceSet(String("vx"));
    }
    void TearDown() override
    {
        GUITextMeasure.Reset();
        TGlobalStateTest<>::TearDown();
    }

    static std::vector<std::wstring> Split(const wchar_t* text, float width, const char* font = "generic")
    {
        TDynArray<UniString> lines;
        SplitToLines(UniString(text), width, String(font), lines);
        std::vector<std::wstring> result;
        for (const UniString& line : lines)
            result.push_back(line.c_str());
        return result;
    }
};

using Lines = std::vector<std::wstring>;

TEST_F(SplitToLinesTest, WordModeBreaksAtBlanksAndLineBreaksAndTrimsLines)
{
    struct SCase
    {
        const wchar_t* text;
        float width;
        Lines lines;
    };
    const SCase cases[] = {
        {L"hello world", 90.0f, {L"hello", L"world"}},
        {L"abcdefghij", 35.0f, {L"abc", L"def", L"ghi", L"j"}},
        {L"", 100.0f, {}},
        {L"   ", 100.0f, {L""}},
        {L"  ab  ", 100.0f, {L"ab"}},
        {L"ab\ncd", 100.0f, {L"ab\ncd"}},
        {L"ab\ncdefghijkl", 60.0f, {L"ab", L"cdefgh", L"ijkl"}},
        {L"one two three four", 95.0f, {L"one two", L"three", L"four"}},
        {L"abc", -1.0f, {L"a", L"b", L"c"}},
        // Narrower than a glyph: one character a line, then it ends.
        {L"ab cd", 3.0f, {L"a", L"b", L"c", L"d"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" at " << c.width);
        EXPECT_EQ(Split(c.text, c.width), c.lines);
    }
}

TEST_F(SplitToLinesTest, LinesAreAppendedAfterTheCallersOwn)
{
    TDynArray<UniString> lines;
    lines.PushBack(UniString(L"first"));
    SplitToLines(UniString(L"hello world"), 90.0f, String("generic"), lines);
    ASSERT_EQ(lines.Count(), 3u);
    EXPECT_EQ(lines[0], UniString(L"first"));
    EXPECT_EQ(lines[2], UniString(L"world"));
}

TEST_F(SplitToLinesTest, SplitAnywhereDropsLineBreaksAndKeepsBlanksForTheUIFontsOnly)
{
    VLanguageSentenceSplitAnywhere.ForceSet(1);
    EXPECT_EQ(Split(L"ab\ncd", 100.0f, "vx_20"), (Lines{L"abcd"}));
    EXPECT_EQ(Split(L"abc def", 40.0f, "vx_20"), (Lines{L"abc ", L"def"}));
    EXPECT_EQ(Split(L"abcd efgh", 40.0f, "vx_20"), (Lines{L"abcd", L" efg", L"h"}));
    EXPECT_EQ(Split(L"", 40.0f, "vx_20"), (Lines{}));
    EXPECT_EQ(Split(L"abc", 3.0f, "vx_20"), (Lines{L"a", L"b", L"c"}));
    // Another font keeps the word mode.
    EXPECT_EQ(Split(L"ab\ncd", 100.0f, "generic"), (Lines{L"ab\ncd"}));
    EXPECT_EQ(Split(L"abcd efgh", 40.0f, "generic"), (Lines{L"abcd", L"efgh"}));
    // Switched off, the UI fonts split by words too.
    VLanguageSentenceSplitAnywhere.ForceSet(0);
    EXPECT_EQ(Split(L"ab\ncd", 100.0f, "vx_20"), (Lines{L"ab\ncd"}));
}

TEST_F(SplitToLinesTest, EveryWidthEndsWithAtMostOneLinePerCharacter)
{
    const wchar_t* const texts[] = {L"a b", L"\n\n\nx", L"  a  b  ", L"abc\n def", L"w\t x"};
    for (const float width : {-5.0f, 0.0f, 3.0f, 9.0f, 10.0f, 11.0f, 25.0f})
    {
        for (const int anywhere : {0, 1})
        {
            VLanguageSentenceSplitAnywhere.ForceSet(anywhere);
            for (const wchar_t* text : texts)
            {
                SCOPED_TRACE(testing::Message() << '"' << text << "\" at " << width << " anywhere " << anywhere);
                EXPECT_LE(Split(text, width, "vx_20").size(), std::wcslen(text));
            }
        }
    }
}
} // namespace
