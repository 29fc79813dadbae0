// Line splitting over a measure of 10 pixels a character: the word mode's
// breaks at blanks and line breaks, its trimming and cuts inside words; the
// split-anywhere mode of the UI fonts; widths below one character. Then
// through the font renderer with kerning, against each line cut by
// CutToLength.
#include "core/files/FileSystem.h"
#include "engine/console/CVar.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/ResourceVars.h"
#include "engine/ui/SplitToLines.h"
#include "engine/ui/UITextFitting.h"
#include "engine/visibility/FontRender.h"
#include "game/GlobalVars.h"
#include "tests/engine/resource/FontTestSupport.h"
#include "tests/support/GlobalStateTest.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

namespace
{
// Ignores the font, so a width in these tests divides directly into characters: 90 holds nine.
float TenPixelsEach(const wchar_t* text, const String&) { return 10.0f * static_cast<float>(std::wcslen(text)); }

class SplitToLinesTest : public TGlobalStateTest<>
{
protected:
    // With "vx" as the UI font, a name such as "vx_20" counts as one of the UI fonts and "generic"
    // does not. That decides whether the split-anywhere switch applies.
    void SetUp() override
    {
        TGlobalStateTest<>::SetUp();
        GUITextMeasure.Install(TenPixelsEach);
        VUIFont.ForceSet(String("vx"));
    }
    void TearDown() override
    {
        // The measure is global, so later tests would go on measuring ten pixels a character
        // without this.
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
    // At 90 nine characters fit, "hello wor", and the cut goes back to the blank after "hello". A
    // word without blanks is cut where the width ends. Text that fits whole keeps its line break
    // inside the one line, while at 60 "ab\ncdefghijkl" is too wide and the break ends the first
    // line. An empty text gives no line, but blanks alone give one empty line.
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
    // The output array is not cleared first: one line was there and two are added.
    ASSERT_EQ(lines.Count(), 3u);
    EXPECT_EQ(lines[0], UniString(L"first"));
    EXPECT_EQ(lines[2], UniString(L"world"));
}

TEST_F(SplitToLinesTest, SplitAnywhereDropsLineBreaksAndKeepsBlanksForTheUIFontsOnly)
{
    VLanguageSentenceSplitAnywhere.ForceSet(1);
    EXPECT_EQ(Split(L"ab\ncd", 100.0f, "vx_20"), (Lines{L"abcd"}));
    EXPECT_EQ(Split(L"abc def", 40.0f, "vx_20"), (Lines{L"abc ", L"def"}));
    // Four characters fit. The blank that follows "abcd" is neither a place to break nor trimmed,
    // so it opens the second line and takes up one of its four places, leaving "h" for a third.
    EXPECT_EQ(Split(L"abcd efgh", 40.0f, "vx_20"), (Lines{L"abcd", L" efg", L"h"}));
    EXPECT_EQ(Split(L"", 40.0f, "vx_20"), (Lines{}));
    EXPECT_EQ(Split(L"abc", 3.0f, "vx_20"), (Lines{L"a", L"b", L"c"}));
    // Another font keeps the word mode.
    EXPECT_EQ(Split(L"ab\ncd", 100.0f, "generic"), (Lines{L"ab\ncd"}));
    // The same text and width as above: here the blank is where the line breaks, and it is
    // dropped.
    EXPECT_EQ(Split(L"abcd efgh", 40.0f, "generic"), (Lines{L"abcd", L"efgh"}));
    // Switched off, the UI fonts split by words too.
    VLanguageSentenceSplitAnywhere.ForceSet(0);
    EXPECT_EQ(Split(L"ab\ncd", 100.0f, "vx_20"), (Lines{L"ab\ncd"}));
}

TEST_F(SplitToLinesTest, EveryWidthEndsWithAtMostOneLinePerCharacter)
{
    // Runs of blanks and breaks, at the start, in the middle and as tabs, are where a splitter
    // could fail to move on.
    const wchar_t* const texts[] = {L"a b", L"\n\n\nx", L"  a  b  ", L"abc\n def", L"w\t x"};
    for (const float width : {-5.0f, 0.0f, 3.0f, 9.0f, 10.0f, 11.0f, 25.0f})
    {
        for (const int anywhere : {0, 1})
        {
            VLanguageSentenceSplitAnywhere.ForceSet(anywhere);
            for (const wchar_t* text : texts)
            {
                SCOPED_TRACE(testing::Message() << '"' << text << "\" at " << width << " anywhere " << anywhere);
                // Each line has to use up at least one character, even when the width is negative
                // and nothing fits. The text's length is therefore the upper limit, and a split
                // that made no progress would never get here.
                EXPECT_LE(Split(text, width, "vx_20").size(), std::wcslen(text));
            }
        }
    }
}

// A UI font of kerned pairs, uneven advances and a glyph narrower than one
// pixel, measured by the font renderer itself.
class SplitToLinesFontTest : public TGlobalStateTest<>
{
protected:
    static constexpr const char* Path = "data/fonts_unicode/vx_kern.fnt";
    void SetUp() override
    {
        TGlobalStateTest<>::SetUp();
        VUIFont.ForceSet(String("vx"));
        FontWriter::SFontFile font = FontTestSupport::Font("vx_kern", {});
        // Advances run from 3 to 9 pixels by character code. For 'A', 65 % 7 = 2 gives 5, and 'V'
        // comes to 5 as well, so "AV" with its kerning of -3 measures 7 and not 10.
        for (uint32_t id = 0x20; id < 0x7F; ++id)
            font.chars.push_back(FontTestSupport::Char(id, 0, 0, 8, 12, 0, 0, int16_t(3 + id % 7)));
        font.chars.push_back(FontTestSupport::Char(0x2019, 0, 0, 1, 12, 0, 0, 0));
        // With pairs like these a text's width is not the sum of its glyphs, and a pair split
        // between two lines no longer counts. Widths must therefore be measured afresh from the
        // start of each line.
        font.kerning = {{'A', 'V', -3}, {'V', 'A', -2}, {'T', 'o', -4}, {'o', ' ', 2}, {'W', 'a', -1}};
        const std::vector<uint8_t> bytes = FontWriter::Write(font);
        // The font is served from memory under the path its name leads to, so no font file is
        // needed on disk.
        GFileSystem.SetVirtualFile(String(Path), reinterpret_cast<const char*>(bytes.data()),
                                   static_cast<uint32_t>(bytes.size()));
    }
    void TearDown() override
    {
        // The last test leaves this switch on, so it is put back here. The loaded fonts then go
        // before the font resources, and the file behind them last.
        VLanguageSentenceSplitAnywhere.ForceSet(0);
        GFontRender.UnloadFonts();
        GFontRes.Shutdown();
        GFileSystem.RemoveVirtualFile(String(Path));
        TGlobalStateTest<>::TearDown();
    }

    // Everything up to the space counts, so tabs and line breaks are trimmed as well.
    static bool Blank(wchar_t c) { return c <= 32; }
    static std::wstring Trim(std::wstring text)
    {
        while (!text.empty() && Blank(text.back()))
            text.pop_back();
        size_t from = 0;
        while (from < text.size() && Blank(text[from]))
            ++from;
        return text.substr(from);
    }
    // The word mode with every cut CutToLength's over the whole remainder.
    static Lines Expected(std::wstring rest, float width, const String& font)
    {
        Lines lines;
        while (!rest.empty())
        {
            std::wstring cut = CutToLength(UniString(rest.c_str()), width, font).c_str();
            // The whole remainder fits, so it becomes the last line as it is, with any line breaks
            // inside it kept.
            if (cut == rest)
            {
                lines.push_back(Trim(cut));
                break;
            }
            // Shortens the cut to its first line break. When there is none, find returns npos and
            // the cut stays whole.
            cut = cut.substr(0, cut.find(L'\n'));
            // At least one character is taken even if none fits, or the loop would never end.
            size_t n = std::max<size_t>(cut.size(), 1);
            // If a blank or a line break follows the cut, the word ends just there and nothing is
            // moved back. When n equals the length, indexing gives the terminating null, which is
            // allowed.
            if (rest[n] != L'\n' && rest[n] != L' ')
            {
                // Looks back for the last blank inside the cut. Stopping at 1 keeps the line from
                // being empty, and if no blank is found the word is cut at n.
                for (size_t s = n - 1; s >= 1; --s)
                {
                    if (rest[s] == L' ')
                    {
                        n = s;
                        break;
                    }
                }
            }
            lines.push_back(Trim(rest.substr(0, n)));
            // Trimming drops the blank or break at the cut, so the next line starts with a visible
            // character and is measured from there.
            rest = Trim(rest.substr(n));
        }
        return lines;
    }
};

TEST_F(SplitToLinesFontTest, TheFontRenderersWidthsCutWhereCutToLengthCuts)
{
    const String font("vx_kern");
    // Each text stresses something else: kerned pairs on every cut, line breaks between words, one
    // long word, and a glyph of no advance beside runs of blanks.
    const wchar_t* const texts[] = {
        L"AVAVAV VAVA Tooo To To AVA WaWaWa",
        L"Today we walk to the moor\nand back, AV AV\nTo",
        L"abcdefghijklmnopqrstuvwxyz0123456789",
        L"it\u2019s the fen\u2019s  edge   o o o o",
    };
    for (const wchar_t* text : texts)
    {
        // Steps of 3.5 put widths between whole pixels too. The smallest, 4, is narrower than many
        // glyphs, so the one-character minimum is also tried.
        for (float width = 4.0f; width < 200.0f; width += 3.5f)
        {
            SCOPED_TRACE(testing::Message() << '"' << text << "\" at " << width);
            TDynArray<UniString> lines;
            SplitToLines(UniString(text), width, font, lines);
            Lines got;
            for (const UniString& line : lines)
                got.push_back(line.c_str());
            EXPECT_EQ(got, Expected(text, width, font));
        }
    }
    // The anywhere mode: each line the longest prefix of the rest that fits.
    VLanguageSentenceSplitAnywhere.ForceSet(1);
    // Has no line break, because this mode drops those and the remainder followed below would no
    // longer match the lines.
    const std::wstring text = L"AVAV To WaWa Tooo AVAV";
    TDynArray<UniString> lines;
    SplitToLines(UniString(text.c_str()), 30.0f, font, lines);
    std::wstring rest = text;
    for (const UniString& line : lines)
    {
        const std::wstring cut = CutToLength(UniString(rest.c_str()), 30.0f, font).c_str();
        EXPECT_EQ(std::wstring(line.c_str()), cut);
        // Moves on by the same least step of one character as the split, so the two stay together
        // even where nothing fits.
        rest = rest.substr(std::max<size_t>(cut.size(), 1));
    }
    // Nothing remains, so the lines joined together hold every character of the text, blanks
    // included.
    EXPECT_TRUE(rest.empty());
}
} // namespace
