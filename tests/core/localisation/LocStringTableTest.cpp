// The localisation table: lookups with upper-casing and replacements, the
// marks of missing keys, the language's letter table, and loading.
#include "core/localisation/LocStringTable.h"
#include "tests/core/localisation/TestLocalisationSettings.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Letters a to z with their capitals, as a language file defines them.
const wchar_t* const Letters = L"AddString(UI_letters_lowercase, \"abcdefghijklmnopqrstuvwxyz\")\n"
                               L"AddString(UI_letters_uppercase, \"ABCDEFGHIJKLMNOPQRSTUVWXYZ\")\n";

// Each test starts with an empty m_table, loads a language from in-memory files and compares
// lookups as standard wide strings.
class LocStringTableTest : public CLocSettingsTest
{
protected:
    std::wstring Get(const char* key) const { return Wide(m_table.GetString(String(key))); }
    std::wstring SafeUpper(const wchar_t* text) const { return Wide(m_table.SafeUpper(UniString(text))); }

    CLocStringTable m_table;
};

TEST_F(LocStringTableTest, FoundTextsAreUpperCasedThenReplaced)
{
    // The order matters: "%s" becomes "%ls" and "%X%" becomes "x" after upper-casing. The other
    // way round, SafeUpper would turn them into "%LS" and "X".
    SetFile("english", std::wstring(Letters) + L"AddString(Deal, \"Deal %d damage to %s\")\n"
                                               L"AddString(Mult, \"Deal 2%X% damage with %s\")\n");
    ASSERT_TRUE(m_table.ReadFile(String("english")));
    EXPECT_TRUE(m_table.m_loaded);
    EXPECT_EQ(Get("Deal"), L"DEAL %d DAMAGE TO %ls");
    EXPECT_EQ(Get("Mult"), L"DEAL 2x DAMAGE WITH %ls"); // replacements are never upper-cased

    // The setting is read at each lookup, so the loaded table changes its answers without a
    // reload.
    SetFontAlwaysUpper(false);
    EXPECT_EQ(Get("Deal"), L"Deal %d damage to %ls");
    EXPECT_EQ(Get("Mult"), L"Deal 2x damage with %ls");
}

TEST_F(LocStringTableTest, CaseSensitiveMarkerCountsOnlyAtTheStart)
{
    // At the start the marker keeps the whole text as written and stays in the result. Further on
    // it is ordinary text and is upper-cased too.
    SetFile("english", std::wstring(Letters) + L"AddString(Kept, \"[[__case_sensitive]]Name\")\n"
                                               L"AddString(Later, \"a [[__case_sensitive]]b\")\n");
    ASSERT_TRUE(m_table.ReadFile(String("english")));
    EXPECT_EQ(Get("Kept"), L"[[__case_sensitive]]Name");
    EXPECT_EQ(Get("Later"), L"A [[__CASE_SENSITIVE]]B");
}

struct SUpperCase
{
    const wchar_t* text;
    const wchar_t* upper;
};

TEST_F(LocStringTableTest, SafeUpperKeepsFormatSpecifiers)
{
    SetFile("english", Letters);
    ASSERT_TRUE(m_table.ReadFile(String("english")));
    // A specifier is a percent sign, optional digits and dots, then d, i, s or f. With anything
    // else after it, such as the l of "%ls" or the space in "50% off", the letters are upper-cased
    // as usual.
    const SUpperCase cases[] = {
        {L"", L""},
        {L"hit %d, %i, %s, %5.2f, %03d", L"HIT %d, %i, %s, %5.2f, %03d"},
        {L"%x %c %u %% %ls", L"%X %C %U %% %LS"},
        {L"50% off", L"50% OFF"},
        {L"tail %12", L"TAIL %12"},
        {L"tail %", L"TAIL %"},
        {L"%1.2.3s and %.f", L"%1.2.3s AND %.f"},
        {L"caf\u00e9 %s", L"CAF\u00e9 %s"}, // letters the table does not list stay
    };
    for (const SUpperCase& c : cases)
        EXPECT_EQ(SafeUpper(c.text), c.upper);
}

TEST_F(LocStringTableTest, MissingKeysShowAMarkedKey)
{
    EXPECT_EQ(Get(""), L"");
    EXPECT_EQ(Get("MENU_START"), L"?[MENU_START]");
    EXPECT_EQ(Get("ABCDE"), L"?[ABCDE]");
    // The limit counts the marks: 2 + 18 + 1 = 21 units. A longer key is cut to its first 18
    // letters, with "..." in place of the bracket.
    EXPECT_EQ(Get("ABCDEFGHIJKLMNOPQR"), L"?[ABCDEFGHIJKLMNOPQR]"); // 21 units: kept whole
    EXPECT_EQ(Get("ABCDEFGHIJKLMNOPQRS"), L"?[ABCDEFGHIJKLMNOPQR...");
    EXPECT_EQ(Get("ABCDEFGHIJKLMNOPQRSTUVWXY"), L"?[ABCDEFGHIJKLMNOPQR...");
    EXPECT_FALSE(m_table.m_loaded);
}

TEST_F(LocStringTableTest, LettersPairPositionByPosition)
{
    // The fourth pair maps 'a' to 'Q' over the earlier 'A', hence "QBC".
    SetFile("lang", L"AddString(UI_letters_lowercase, \"abcaxy\")\n"
                    L"AddString(UI_letters_uppercase, \"ABCQX\")\n"); // 'y' has no partner
    ASSERT_TRUE(m_table.ReadFile(String("lang")));
    // The later 'a' wins; 'z' is not listed.
    EXPECT_EQ(Wide(m_table.Upper(UniString(L"abc xyz"))), L"QBC Xyz");
}

TEST_F(LocStringTableTest, LanguagesWithoutLettersGetEmptyLetterEntries)
{
    // The load adds both letter keys with empty texts, so looking them up gives "" and not a
    // marked key. Without letters "hello" stays lower-case although upper-casing is on.
    SetFile("plain", L"AddString(Hello, \"hello\")");
    ASSERT_TRUE(m_table.ReadFile(String("plain")));
    EXPECT_TRUE(m_table.HasString(String("UI_letters_lowercase")));
    EXPECT_TRUE(m_table.HasString(String("UI_letters_uppercase")));
    EXPECT_EQ(Get("UI_letters_lowercase"), L"");
    EXPECT_EQ(Get("Hello"), L"hello");
    EXPECT_EQ(Wide(m_table.Upper(UniString(L"abc"))), L"abc");
}

TEST_F(LocStringTableTest, ClearForgetsEntriesAndLetters)
{
    // Entries and letters are checked separately, since Upper works without looking up a key.
    SetFile("english", std::wstring(Letters) + L"AddString(Start, \"start\")");
    ASSERT_TRUE(m_table.ReadFile(String("english")));
    EXPECT_EQ(Get("Start"), L"START");
    m_table.Clear();
    EXPECT_FALSE(m_table.m_loaded);
    EXPECT_FALSE(m_table.HasString(String("Start")));
    EXPECT_EQ(Get("Start"), L"?[Start]");
    EXPECT_EQ(Wide(m_table.Upper(UniString(L"abc"))), L"abc");
}

TEST_F(LocStringTableTest, FailedLoadKeepsWhatWasReadButIsNotLoaded)
{
    SetFile("english", std::wstring(Letters) + L"AddString(Start, \"start\")");
    ASSERT_TRUE(m_table.ReadFile(String("english")));
    // This file lists 'a' with 'A' before it breaks off, yet "early" does not become "eArly": the
    // letter table is built after a successful load.
    SetFile("broken", L"AddString(UI_letters_lowercase, \"a\") AddString(UI_letters_uppercase, \"A\") "
                      L"AddString(Early, \"early\") AddString(");
    EXPECT_FALSE(m_table.ReadFile(String("broken")));
    EXPECT_FALSE(m_table.m_loaded);
    EXPECT_FALSE(m_table.HasString(String("Start"))); // the earlier language is gone
    EXPECT_EQ(Get("Early"), L"early");                // no letter table: nothing is upper-cased
}

TEST_F(LocStringTableTest, StringIdsResolveThroughTheGlobalTable)
{
    // Ids look up their key in the global table, which outlives the test. TearDown does not empty
    // it, so the test clears it at the end.
    SetFile("english", L"AddString(Quit, \"quit\")");
    SetFontAlwaysUpper(false);
    ASSERT_TRUE(GLocStringTable.ReadFile(String("english")));
    const CLocStringId id(String("Quit"));
    const CLocStringId copy = id;
    EXPECT_EQ(Wide(copy.Convert()), L"quit");
    EXPECT_EQ(Wide(CLocStringId(String("Nope")).Convert()), L"?[Nope]");
    GLocStringTable.Clear();
}

} // namespace
