// The console variables of the globals unit against the settings tables:
// every variable's name, default, type, range, step, flags, description and
// choices, its registration and its two commands, the order in which the
// unit builds them, and the values a few defaults leave behind.
#include "engine/console/Commands.h"
#include "engine/console/Vars.h"
#include "game/GlobalVars.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace
{

// One row of the expected table, kept as text where the tests parse it: type is a word that
// TypeCode knows, and range is either "-" or two numbers joined by "..".
struct SExpectedVar
{
    const CVar* variable;
    const char* name;
    const char* type;
    const char* defaultText;
    const char* range;
    int flags;
    const char* description; // null: no description
};

// Rows must stand in the order in which the variables are built, because
// BuiltInTheOrderOfTheTables compares the two lists index by index.
const SExpectedVar kExpected[] = {
#include "tests/game/ExpectedVars.inc"
};

// The variables in the order the globals unit defines (and so builds) them:
// it includes the same list.
#define IRONVALE_CVAR(global, ...) &global,
// Every form of entry shrinks to the variable's address and a comma, which makes the included list
// an array initialiser. Label texts expand to nothing and so add no element.
#define IRONVALE_CVAR_STEPPED(global, ...) &global,
#define IRONVALE_CVAR_CHOICES(global, ...) &global,
#define IRONVALE_CVAR_LABELS(global, ...) &global,
#define IRONVALE_LABEL_TEXTS(...)
const CVar* const kBuilt[] = {
#include "game/GlobalVarsTables.inc"
};
#undef IRONVALE_CVAR
#undef IRONVALE_CVAR_STEPPED
#undef IRONVALE_CVAR_CHOICES
#undef IRONVALE_CVAR_LABELS
#undef IRONVALE_LABEL_TEXTS

// Each type word has a bit of its own. An unknown word gives -1, which is none of these codes, so
// a misspelt row does not pass as another type.
int TypeCode(const std::string& word)
{
    static const std::map<std::string, int> codes = {{"text", 1},    {"int", 2},           {"float", 4},   {"bool", 8},
                                                     {"colour", 16}, {"colour+alpha", 32}, {"options", 64}};
    const auto found = codes.find(word);
    return found == codes.end() ? -1 : found->second;
}

// Makes wide text comparable with the plain strings of the tables. Units from 128 up all become
// '?', so two texts that differ only in such units look the same here.
std::string Narrow(const UniString& text)
{
    std::string narrow;
    for (const wchar_t* unit = text.c_str(); *unit; ++unit)
        narrow += *unit < 128 ? static_cast<char>(*unit) : '?';
    return narrow;
}

using Choices = std::vector<std::pair<std::string, std::string>>;

// Keeps the order of the list, so comparing the result checks the order of the choices as well as
// their values and labels.
Choices ChoicesOf(const CVar& variable)
{
    Choices choices;
    for (const auto& choice : variable.GetInformation().m_choices)
        choices.emplace_back(Narrow(choice.first), Narrow(choice.second));
    return choices;
}

// The choice lists as the tables give them, and the volumes that move in
// hundredths; every other record has no choices and step 0.
const std::map<std::string, Choices> kChoices = {
    {"r_load_dds", {{"0", "first"}, {"1", "last"}, {"2", "only"}}},
    {"r_debug_view",
     {{"0", "standard"}, {"1", "diffuse lighting"}, {"2", "specular lighting"}, {"3", "SSAO"}, {"4", "mirror"}}},
    {"e_selection_border", {{"0", "None"}, {"1", "Thin"}, {"2", "Thick"}}},
    {"e_show_items_range", {{"0", "None"}, {"1", "Selected"}, {"2", "All"}}},
    {"e_show_children", {{"0", "Always"}, {"1", "On parent selected"}, {"2", "Never"}}},
    {"e_p4_always_checkout", {{"0", "Always ask"}, {"1", "Always checkout"}, {"2", "Never checkout"}}},
};
// Keyed by console name; a variable that is not listed must have step 0.
const std::map<std::string, float> kSteps = {{"s_sound_volume", 0.01f},
                                             {"s_sound_cutscenevolume", 0.01f},
                                             {"s_sound_musicvolume", 0.01f},
                                             {"s_sound_VOvolume", 0.01f}};

// Finds out whether a name is taken by trying to register a probe under it.
bool CommandRegistered(const String& name)
{
    // The first registration wins, so a registered name refuses this one.
    const auto probe = [](CCommands::ECommandCall, const TDynArray<String>&, CCommands::CCommandCallReturn&)
    { return true; };
    if (!GCommands.RegisterFunction(name, probe, 3))
        return true;
    // The name was free and the probe now holds it, so it is removed again; otherwise a second
    // query for the same name would find it registered.
    GCommands.UnRegisterFunction(name);
    return false;
}

TEST(GlobalVars, EveryVariableMatchesItsRow)
{
    ASSERT_EQ(std::size(kExpected), 576u);
    for (const SExpectedVar& row : kExpected)
    {
        SCOPED_TRACE(row.name);
        const CVar& variable = *row.variable;
        const CVar::CVarInformation& info = variable.GetInformation();
        EXPECT_STREQ(variable.GetName().c_str(), row.name);
        EXPECT_STREQ(variable.GetDefault().c_str(), row.defaultText);
        EXPECT_EQ(info.m_type, TypeCode(row.type));
        float minimum = -1.0f;
        float maximum = -1.0f;
        // A row with "-" keeps -1 for both bounds, which is what a variable without a range must
        // report.
        if (std::strcmp(row.range, "-") != 0)
        {
            const std::string range = row.range;
            // Searching for two dots leaves decimal points alone: "0.5..2" splits at index 3 into
            // "0.5" and "2". The assertion stops the test on a row without the separator, before
            // the position is used.
            const size_t dots = range.find("..");
            ASSERT_NE(dots, std::string::npos);
            minimum = std::strtof(range.substr(0, dots).c_str(), nullptr);
            maximum = std::strtof(range.substr(dots + 2).c_str(), nullptr);
        }
        EXPECT_EQ(info.m_minimum, minimum);
        EXPECT_EQ(info.m_maximum, maximum);
        const auto step = kSteps.find(row.name);
        EXPECT_EQ(info.m_step, step == kSteps.end() ? 0.0f : step->second);
        EXPECT_EQ(variable.GetFlags(), row.flags);
        // A null description in the row stands for an empty text in the variable.
        EXPECT_EQ(Narrow(info.m_description), row.description ? row.description : "");
        const auto choices = kChoices.find(row.name);
        // A variable without an entry is compared with an empty list, so choices that the table
        // does not know of fail too.
        EXPECT_EQ(ChoicesOf(variable), choices == kChoices.end() ? Choices{} : choices->second);
    }
}

TEST(GlobalVars, EveryVariableIsRegisteredWithItsTwoCommands)
{
    for (const SExpectedVar& row : kExpected)
    {
        SCOPED_TRACE(row.name);
        const String name(row.name);
        // Compares addresses: the registry must return this very object, not merely one with the
        // same name.
        EXPECT_EQ(GVars.FindVar(name), row.variable);
        EXPECT_TRUE(CommandRegistered(name));
        // The second command is the prefix followed by the name, so r_fov also has default:r_fov.
        EXPECT_TRUE(CommandRegistered(GVarDefaultPrefix + name));
    }
}

TEST(GlobalVars, BuiltInTheOrderOfTheTables)
{
    // The sizes must agree first, since the loop runs over kBuilt but also indexes kExpected.
    ASSERT_EQ(std::size(kBuilt), std::size(kExpected));
    for (size_t i = 0; i < std::size(kBuilt); ++i)
        EXPECT_EQ(kBuilt[i], kExpected[i].variable) << "row " << i << " " << kExpected[i].name;
}

// What the first assignment from the default text leaves in the variable.
TEST(GlobalVars, DefaultsAsHeld)
{
    struct SCase
    {
        const CVar* variable;
        const char* value;
        int integer;
        float number;
    };
    // An empty text reads as 0 in both number forms. 0xFFFFFFFF has all 32 bits set, which as a
    // signed int is -1.
    const SCase cases[] = {
        {&VShowShadowCastersLocal, "", 0, 0.0f}, {&VFoliageRangeMultiplier, "1", 1, 1.0f},
        {&VFoliageRangeZ, "15", 15, 15.0f},      {&VMaxFPS, "120", 120, 120.0f},
        {&VBlinkDelay2, "0.0", 0, 0.0f},         {&VBlinkColor1, "0xFFFFFFFF", -1, static_cast<float>(-1)},
        {&VBlinkPeaks2, "-1", -1, -1.0f},        {&VDebugJobDebuggerRange, "30", 30, 30.0f},
        {&VFullscreenAspect, "", 0, 0.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.variable->GetName().c_str());
        EXPECT_STREQ(c.variable->GetValue().c_str(), c.value);
        EXPECT_EQ(c.variable->GetInt(), c.integer);
        if (c.variable != &VBlinkColor1)
        {
            EXPECT_EQ(c.variable->GetFloat(), c.number);
        }
    }
    // The default keeps its text as written, suffix included, while the value checked above holds
    // the shorter "1" and "30".
    EXPECT_STREQ(VFoliageRangeMultiplier.GetDefault().c_str(), "1.0f");
    EXPECT_STREQ(VDebugJobDebuggerRange.GetDefault().c_str(), "30.0f");
}

TEST(GlobalVars, SharedDescriptionsAndMultiLineTexts)
{
    EXPECT_EQ(VDebugDecals.GetInformation().m_description, VDebugVideoPlayer.GetInformation().m_description);
    const std::string modes = Narrow(VKatanaUseMouseDirection.GetInformation().m_description);
    // Eleven line breaks with none at the end make twelve lines.
    EXPECT_EQ(std::count(modes.begin(), modes.end(), '\n'), 11);
    EXPECT_NE(modes.back(), '\n');
    const std::string groups = Narrow(VDebugShowSpawngroupInfo.GetInformation().m_description);
    EXPECT_EQ(std::count(groups.begin(), groups.end(), '\n'), 3);
}

// Engine code finds each variable in one header, its owner's: a second
// declaration elsewhere would let the two drift apart.
TEST(GlobalVars, EachVariableIsDeclaredInOneHeader)
{
    // The root comes from the build as a macro. A folder missing under it makes the directory
    // iterator throw, which fails the test instead of skipping the folder.
    const std::filesystem::path root(IRONVALE_SOURCE_ROOT);
    // Matches only at the start of a line and with single spaces; the group captures the name, so
    // "extern CVar VFXAA;" gives VFXAA.
    const std::regex declaration(R"(^extern CVar (\w+);)");
    std::map<std::string, std::vector<std::string>> headers;
    for (const char* folder : {"core", "engine", "squirrel", "src", "platform", "game"})
    {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder))
        {
            if (entry.path().extension() != ".h")
                continue;
            std::ifstream in(entry.path());
            for (std::string line; std::getline(in, line);)
            {
                std::smatch match;
                // Adds one entry for each matching line, not for each header, so a variable
                // declared twice in the same header also counts as two and fails.
                if (std::regex_search(line, match, declaration))
                    headers[match[1]].push_back(std::filesystem::relative(entry.path(), root).string());
            }
        }
    }
    // With no matches at all the loop below would pass without checking anything, so one known
    // variable must have been found first.
    ASSERT_GT(headers.count("VFXAA"), 0u) << "the headers were not found under " << root;
    for (const auto& [name, found] : headers)
        EXPECT_EQ(found.size(), 1u) << name << " in " << testing::PrintToString(found);
}

} // namespace
