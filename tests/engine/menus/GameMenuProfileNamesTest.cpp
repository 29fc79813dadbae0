// Profile names from outside names, and localised printf formats.
#include "engine/menus/FormatLocalised.h"
#include "tests/engine/menus/GameMenuWindowsFixture.h"
#include "tests/support/TestFont.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

namespace
{
using GameMenuProfileNames = GameMenuWindowsTest;

// Both modes of MakeAcceptableProfileName run through one table. With display false the name is
// filtered by the allowed list, ignoring case, and cut to 16 characters; with display true the
// list plays no part, a character without a glyph becomes a question mark, and only the length is
// limited.
TEST_F(GameMenuProfileNames, ProfileModeKeepsListedSafeCharactersAndDisplayModeMarksMissingGlyphs)
{
    CTestFont font("vx_20", 20, 10);
    struct SCase
    {
        const wchar_t* list;
        const wchar_t* name;
        bool display;
        std::wstring expected;
    };
    const std::wstring forty(40, L'n');
    // Named strings, because the table keeps the bare c_str() pointers and they must stay valid
    // through the loop. Forty characters pass unchanged; forty-two come back as the first forty
    // plus three dots.
    const std::wstring fortyTwo = forty + L"xy";
    // Dots, slashes and colons are dropped even when the list names them, so "../c:x" leaves "cx".
    // In "Ab c-_d" the lower-case b and c match the capitals in the list, and only the unlisted d
    // goes.
    const SCase cases[] = {
        {L"abcdefghijklmnopqrstuvwxyz", L"A B", false, L"AB"},
        {L"abcdefghijklmnopqrstuvwxyz", L"abcdefghijklmnopqrst", false, L"abcdefghijklmnop"},
        {L"abcdefghijklmnopqrstuvwxyz", L"abcdefghijklmnop", false, L"abcdefghijklmnop"},
        {L"abcdefghijklmnopqrstuvwxyz./", L"../x", false, L"x"},
        {L"abcdefghijklmnopqrstuvwxyz./:", L"../c:x", false, L"cx"},
        {L"ABC_- ", L"Ab c-_d", false, L"Ab c-_"},
        {L"abc", L"CAB", false, L"CAB"},
        {L"abc", L"\x00e9\x00e9", false, L""},
        {L"abc", L"", false, L""},
        {L"abc", L"", true, L""},
        {L"abc", L"../x y", true, L"../x y"},
        {L"abc", L"Caf\x00e9 \x00e9t", true, L"Caf? ?t"},
        {L"abc", forty.c_str(), true, forty},
        {L"abc", fortyTwo.c_str(), true, forty + L"..."},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << String::FromLocString(UniString(c.name)).c_str()
                                        << (c.display ? " display" : " profile"));
        SetTexts({{"UI_profile_allowed_chars", c.list}});
        EXPECT_EQ(std::wstring(MakeAcceptableProfileName(UniString(c.name), c.display).c_str()), c.expected);
    }
}

TEST_F(GameMenuProfileNames, ThePromptAcceptsTheSameCharacters)
{
    SetTexts({{"UI_profile_allowed_chars", L"ABCxyz09_-./ "}});
    // Each letter comes back as a lower and upper case pair, digits and the other accepted signs
    // once, in the order of the list. The dot and the slash are left out, as in the filter above.
    EXPECT_EQ(std::wstring(ProfileNameAllowedChars().c_str()), L"aAbBcCxXyYzZ09_- ");
}

TEST_F(GameMenuProfileNames, LocalisedFormatsTakeOnlyTheConversionsTheCallerPasses)
{
    struct SCase
    {
        const wchar_t* text;
        bool textArgument;
        std::wstring expected;
        bool warns;
    };
    // The first seven rows hold one conversion that fits the argument, so 7 under %02i gives "07"
    // and under %3d two blanks and a 7. The rest have a wrong type, a wrong count or a refused
    // form; their third column is not compared.
    const SCase cases[] = {
        {L"Cannot create %s.", true, L"Cannot create anna.", false},
        {L"Cannot create %ls (100%%).", true, L"Cannot create anna (100%).", false},
        {L"%d saves", false, L"7 saves", false},
        {L"%i saves", false, L"7 saves", false},
        {L"%02i saves", false, L"07 saves", false},
        {L"%3d saves", false, L"  7 saves", false},
        {L"%01i saves", false, L"7 saves", false},
        {L"%02s", true, L"", true},
        {L"No name here.", true, L"", true},
        {L"%s and %s", true, L"", true},
        {L"%n%s", true, L"", true},
        {L"%08x", false, L"", true},
        {L"%s", false, L"", true},
        {L"%d", true, L"", true},
        {L"trailing %", true, L"", true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(String::FromLocString(UniString(c.text)).c_str());
        SetTexts({{"UI_info_profile_create_error", c.text}});
        // Made anew for each case, so that the count below covers this one call.
        CWarningLog warnings;
        const UniString result = c.textArgument
                                     ? FormatLocalised(String("UI_info_profile_create_error"), {UniString(L"anna")})
                                     : FormatLocalised(String("UI_info_profile_create_error"), {7});
        // Unformatted: the text as the table holds it.
        const std::wstring expected =
            c.warns ? std::wstring(GLocStringTable.GetString(String("UI_info_profile_create_error")).c_str())
                    : c.expected;
        EXPECT_EQ(std::wstring(result.c_str()), expected);
        // Must stop the test on a mismatch, since the check below reads the first line.
        ASSERT_EQ(warnings.m_lines.size(), c.warns ? 1u : 0u);
        if (c.warns)
        {
            EXPECT_NE(warnings.m_lines[0].find("UI_info_profile_create_error"), std::string::npos);
        }
    }
}
} // namespace
