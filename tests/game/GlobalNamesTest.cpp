// The name constants of the globals unit against the name tables: command,
// event, UI, Vuriviru and menu names, the engine units' names (statistics,
// leaderboards, sound categories, passes and shader defines), with the
// identities that interning gives.
#include "engine/console/Globals.h"
#include "game/GlobalNames.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace
{

struct SExpectedName
{
    const String* constant;
    const char* text;
};

struct SExpectedWideName
{
    const UniString* constant;
    std::u32string units;
};

const SExpectedName kNames[] = {
#include "tests/game/ExpectedNames.inc"
};

const SExpectedName kEngineNames[] = {
#include "tests/game/ExpectedEngineNames.inc"
};

const SExpectedWideName kWideNames[] = {
#include "tests/game/ExpectedWideNames.inc"
};

TEST(GlobalNames, EveryNameHoldsItsText)
{
    // 77 commands, 7 events, 66 UI names, 136 Vuriviru names, 43 menu names.
    ASSERT_EQ(std::size(kNames), 329u);
    for (const SExpectedName& name : kNames)
    {
        EXPECT_STREQ(name.constant->c_str(), name.text);
        // Interned: the same text made now is the same container.
        EXPECT_EQ(*name.constant, String(name.text)) << name.text;
    }
}

TEST(GlobalNames, EveryEngineNameHoldsItsText)
{
    for (const SExpectedName& name : kEngineNames)
    {
        EXPECT_STREQ(name.constant->c_str(), name.text);
        EXPECT_EQ(*name.constant, String(name.text)) << name.text;
    }
    // The texts that differ from what the names suggest.
    EXPECT_STREQ(StringSHADOWS.c_str(), "DYNAMIC_SHADOWS");
    EXPECT_STREQ(GString_Footsteps.c_str(), "footstep");
}

TEST(GlobalNames, EveryWideNameHoldsItsCodeUnits)
{
    // 3 text marks, 11 Vuriviru markup texts, 26 key placeholders.
    ASSERT_EQ(std::size(kWideNames), 40u);
    for (const SExpectedWideName& name : kWideNames)
    {
        std::u32string units;
        for (const wchar_t* unit = name.constant->c_str(); *unit; ++unit)
            units += static_cast<char32_t>(*unit);
        EXPECT_EQ(units, name.units);
    }
}

TEST(GlobalNames, InternedTextsAreShared)
{
    EXPECT_EQ(GVuriviruTextureKeepAspectX, StringX);
    EXPECT_EQ(GCommandMenuAchievements.c_str(), String("menu_achievements").c_str());
    EXPECT_NE(GMenuGameIdAchievements, GCommandMenuAchievements);
    EXPECT_EQ(GUIMenuButtonCaptionMargin, UniString2Space);
    for (const String* folder : {&GDirectoryLocal, &GDirectoryLocalCache, &GDirectoryLocalScreenshots})
        EXPECT_EQ(*folder, StringEmpty);
}

} // namespace
