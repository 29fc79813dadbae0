// Console variable records: the three value forms after each kind of
// assignment, notification, information records and comparisons.
#include "engine/console/CVar.h"
#include "engine/console/Vars.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace
{
// Observers are plain functions without an object of their own, so they record their calls here.
// SetUp empties it before each test of the fixture.
std::vector<std::string> GCalls;

// Also records the name it was given, so a test can check which variable was announced.
void ObserverA(String name, CVar*) { GCalls.push_back(std::string("A:") + name.c_str()); }
void ObserverB(String, CVar*) { GCalls.push_back("B"); }
void ObserverC(String, CVar*) { GCalls.push_back("C"); }

std::string Text(const CVar& variable) { return variable.GetValue().c_str(); }
// Converts to narrow text so that expectations can be ordinary literals.
std::string Wide(const UniString& text) { return String::FromLocString(text).c_str(); }

class CVarTest : public ::testing::Test
{
protected:
    void SetUp() override { GCalls.clear(); }
};
} // namespace

struct SAssignCase
{
    int type;
    // 0 turns the rounding off.
    float step;
    const char* initial;
    const char* assigned;
    // From here on the members are what is expected after the assignment: the stored text, its
    // integer and float forms, and how often an observer was called.
    const char* text;
    int intValue;
    float floatValue;
    size_t notifications;
};

// googletest finds this through the argument's type, so it has to stay in the same namespace as
// the struct.
void PrintTo(const SAssignCase& c, std::ostream* out) { *out << c.initial << " then " << c.assigned; }

class CVarAssignText : public CVarTest, public ::testing::WithParamInterface<SAssignCase>
{
};

TEST_P(CVarAssignText, KeepsTheThreeFormsInStep)
{
    const SAssignCase& c = GetParam();
    CVar variable(String("t_assign"), String(c.initial), 0, CVar::CVarInformation("", c.type, -1, -1, c.step));
    // Observed after the construction, so the initial value is not among the counted calls.
    variable.Observe(ObserverB);
    variable.ForceSet(String(c.assigned));
    EXPECT_EQ(Text(variable), c.text);
    EXPECT_EQ(variable.GetInt(), c.intValue);
    EXPECT_FLOAT_EQ(variable.GetFloat(), c.floatValue);
    EXPECT_EQ(GCalls.size(), c.notifications);
}

// "0.250" becomes "0.25" because a changed float is written anew, while "0.50" equals the old
// value and keeps its words. With step 0.01, 0.567 is 56.7 steps and gives 0.56; -0.005 is half a
// step below zero and goes down to -0.01, not to 0. "true" starts with no number and so reads as
// 0, yet it is announced because the text differs from "0". 0xFFFFFFFF fills the signed integer as
// -1, and 1e300 exceeds a float and becomes infinity.
INSTANTIATE_TEST_SUITE_P(
    Cases, CVarAssignText,
    ::testing::Values(
        // The same text again changes nothing.
        SAssignCase{CVar::eTypeInt, 0, "5", "5", "5", 5, 5.0f, 0},
        // An equal float in other words keeps the new text, unannounced.
        SAssignCase{CVar::eTypeFloat, 0, "0.5", "0.50", "0.50", 0, 0.5f, 0},
        SAssignCase{CVar::eTypeFloat, 0, "0.5", "0.250", "0.25", 0, 0.25f, 1},
        // A different text for the same integer is stored and announced.
        SAssignCase{CVar::eTypeInt, 0, "5", "05", "05", 5, 5.0f, 1},
        SAssignCase{CVar::eTypeInt, 0, "0", "3.7", "3.7", 3, 3.7f, 1},
        SAssignCase{CVar::eTypeInt, 0, "1", "abc", "abc", 0, 0.0f, 1},
        SAssignCase{CVar::eTypeBool, 0, "0", "2", "1", 1, 1.0f, 1},
        SAssignCase{CVar::eTypeBool, 0, "0", "true", "0", 0, 0.0f, 1},
        SAssignCase{CVar::eTypeColor, 0, "0", "255", "255", 255, 255.0f, 1},
        SAssignCase{CVar::eTypeColor, 0, "0", "12", "12", 12, 12.0f, 1},
        SAssignCase{CVar::eTypeColor, 0, "1", "0x", "0x", 0, 0.0f, 1},
        SAssignCase{CVar::eTypeColorAlpha, 0, "0", "0x0000FF10", "0x0000FF10", 0xFF10, 65296.0f, 1},
        SAssignCase{CVar::eTypeColorAlpha, 0, "0", "0xFFFFFFFF", "0xFFFFFFFF", -1, -1.0f, 1},
        // Stepped floats round down to a multiple of the step.
        SAssignCase{CVar::eTypeFloat, 0.01f, "0.25", "0.567", "0.56", 0, 0.56f, 1},
        SAssignCase{CVar::eTypeFloat, 0.01f, "0.25", "-0.005", "-0.01", 0, -0.01f, 1},
        SAssignCase{CVar::eTypeFloat, 0, "1", "120", "120", 120, 120.0f, 1},
        SAssignCase{CVar::eTypeText, 0, "x", "7 words", "7 words", 7, 7.0f, 1},
        SAssignCase{CVar::eTypeFloat, 0, "1", "1e300", "inf", 0, std::numeric_limits<float>::infinity(), 1}));

// The variable's type chooses the text: decimal for an integer, 0x and eight hex digits for a
// colour. The float form follows the signed integer, so 0xFFFFFFFF gives -1.
TEST_F(CVarTest, IntegerAssignmentWritesDecimalOrColourText)
{
    CVar number(String("t_int_set"), String0, 0, CVar::CVarInformation("", CVar::eTypeInt));
    CVar colour(String("t_colour_set"), String0, 0, CVar::CVarInformation("", CVar::eTypeColor));
    number.ForceSet(-12);
    colour.ForceSet(255);
    EXPECT_EQ(Text(number), "-12");
    EXPECT_EQ(Text(colour), "0x000000FF");
    colour.ForceSet(-1);
    EXPECT_EQ(Text(colour), "0xFFFFFFFF");
    EXPECT_FLOAT_EQ(colour.GetFloat(), -1.0f);
}

// The flag applies to the three forms of Set, each of which reports the refusal. The initial value
// from the constructor and ForceSet still get through.
TEST_F(CVarTest, ReadOnlyRefusesSetButNotForceSet)
{
    CVar variable(String("t_read_only"), String("4"), CVar::eFlagReadOnly, CVar::CVarInformation("", CVar::eTypeInt));
    EXPECT_FALSE(variable.Set(String("5")));
    EXPECT_FALSE(variable.Set(6));
    EXPECT_FALSE(variable.Set(7.0f));
    EXPECT_EQ(variable.GetInt(), 4);
    variable.ForceSet(8);
    EXPECT_EQ(variable.GetInt(), 8);
}

TEST_F(CVarTest, ObserversRunInOrderOncePerChange)
{
    CVar variable(String("t_observed"), String0, 0, CVar::CVarInformation("", CVar::eTypeInt));
    EXPECT_TRUE(variable.Observe(ObserverA));
    EXPECT_TRUE(variable.Observe(ObserverB));
    EXPECT_TRUE(variable.Observe(ObserverC));
    // A function already registered is refused and keeps its place, so B is called once below.
    EXPECT_FALSE(variable.Observe(ObserverB));
    variable.Set(1);
    EXPECT_EQ(GCalls, (std::vector<std::string>{"A:t_observed", "B", "C"}));

    GCalls.clear();
    EXPECT_TRUE(variable.StopObserve(ObserverB));
    EXPECT_FALSE(variable.StopObserve(ObserverB));
    // The value is already 1, so this calls nobody; the one pair of calls recorded comes from
    // setting 2.
    variable.Set(1);
    variable.Set(2);
    EXPECT_EQ(GCalls, (std::vector<std::string>{"A:t_observed", "C"}));
}

TEST_F(CVarTest, NewChoicesMoveAnUnlistedValueToTheFirstChoice)
{
    CVar variable(String("t_choice"), String("2"), 0,
                  CVar::CVarInformation("Load order", {String0, String("first")}, {String1, String("last")},
                                        {String2, String("only")}));
    variable.Observe(ObserverB);

    // "2" is not among the new choices 1 and 3, so the value moves to the first of them. The empty
    // description leaves the old one in place.
    variable.SetInformation(CVar::CVarInformation("", {String1, String("b")}, {String("3"), String("c")}));
    EXPECT_EQ(Text(variable), "1");
    EXPECT_EQ(Wide(variable.GetInformation().m_description), "Load order");
    EXPECT_EQ(GCalls.size(), 2u); // the move, then the new record

    GCalls.clear();
    // With no choices there is no first one to move to, and the value becomes empty. The given
    // default is taken over although it is not a choice, and a description that is not empty
    // replaces the old one.
    variable.SetInformation(CVar::CVarInformation(UniString(L"Other"), CVar::ChoiceList()), String("9"));
    EXPECT_EQ(Text(variable), "");
    EXPECT_EQ(variable.GetDefault(), String("9"));
    EXPECT_EQ(Wide(variable.GetInformation().m_description), "Other");
    EXPECT_EQ(GCalls.size(), 2u);
}

TEST_F(CVarTest, ListedChoiceStaysAndOnlyTheRecordIsAnnounced)
{
    CVar variable(String("t_choice_kept"), String1, 0,
                  CVar::CVarInformation("", {String0, String("a")}, {String1, String("b")}));
    variable.Observe(ObserverB);
    // "1" is listed in both records, though in another position and with another label; the value
    // is what counts.
    variable.SetInformation(CVar::CVarInformation("", {String1, String("x")}, {String0, String("y")}));
    EXPECT_EQ(Text(variable), "1");
    EXPECT_EQ(GCalls.size(), 1u);
}

TEST_F(CVarTest, CompareDefaultRoundsSteppedFloatsAndCompareDoesNot)
{
    CVar volume(String("t_volume"), String("0.56"), 0, CVar::CVarInformation("", CVar::eTypeFloat, 0, 1, 0.01f));
    // 0.561 is rounded down to the step, 0.56, before it meets the default. Compare takes it as it
    // is and sees a difference of 0.001, but lets one of 0.00004 pass.
    EXPECT_TRUE(volume.CompareDefault(String("0.561")));
    EXPECT_FALSE(volume.Compare(String("0.561")));
    EXPECT_TRUE(volume.Compare(String("0.56004")));

    CVar number(String("t_compare_int"), String("05"), 0, CVar::CVarInformation("", CVar::eTypeInt));
    // Integers compare by number, so "05" equals "5", and "5.9" is cut to 5. Text variables
    // compare their characters.
    EXPECT_TRUE(number.Compare(String("5")));
    EXPECT_TRUE(number.CompareDefault(String("5.9")));

    CVar text(String("t_compare_text"), String("05"), 0, CVar::CVarInformation("", CVar::eTypeText));
    EXPECT_FALSE(text.Compare(String("5")));
    EXPECT_TRUE(text.CompareDefault(String("05")));
}

struct STypeCase
{
    int type;
    float minimum;
    float maximum;
    const char* description;
};

void PrintTo(const STypeCase& c, std::ostream* out) { *out << c.description; }

class CVarTypeDescription : public ::testing::TestWithParam<STypeCase>
{
};

TEST_P(CVarTypeDescription, NamesTheType)
{
    const STypeCase& c = GetParam();
    EXPECT_EQ(Wide(CVar::CVarInformation("", c.type, c.minimum, c.maximum).GetTypeDescription()), c.description);
}

// The range appears just for floats whose limits differ: 50 and 90 show for a float but not for an
// integer, and equal limits such as 0.5 and 0.5 mean no range. A choice without entries ends after
// "options:", and a number that is no known type gives "unknown".
INSTANTIATE_TEST_SUITE_P(
    Cases, CVarTypeDescription,
    ::testing::Values(STypeCase{CVar::eTypeText, -1, -1, "text"}, STypeCase{CVar::eTypeInt, 50, 90, "int"},
                      STypeCase{CVar::eTypeFloat, -1, -1, "float"},
                      STypeCase{CVar::eTypeFloat, 50, 90, "float [50,90]"},
                      STypeCase{CVar::eTypeFloat, 0.5f, 0.5f, "float"}, STypeCase{CVar::eTypeBool, -1, -1, "bool"},
                      STypeCase{CVar::eTypeColor, -1, -1, "color"},
                      STypeCase{CVar::eTypeColorAlpha, -1, -1, "color with alpha"},
                      STypeCase{CVar::eTypeChoice, -1, -1, "options:"}, STypeCase{3, -1, -1, "unknown"}));

TEST(CVarInformation, ChoiceRecordsListValuesAndLabels)
{
    // The second pair is empty but kept, the third is empty and dropped, and the fourth is kept:
    // three choices.
    const CVar::CVarInformation pairs("Load DDS textures order", {String0, String("first")}, {StringEmpty, StringEmpty},
                                      {StringEmpty, StringEmpty}, {String2, String("only")});
    EXPECT_EQ(pairs.m_type, CVar::eTypeChoice);
    EXPECT_EQ(pairs.m_choices.Count(), 3u); // the first two always, then only non-empty pairs
    EXPECT_EQ(Wide(pairs.GetTypeDescription()), "options:\n  \"0\" = \"first\"\n  \"\" = \"\"\n  \"2\" = \"only\"");

    const String labels[] = {String("standard"), String("normals"), String("mirror")};
    // Labels alone get their index as the value, so the third one, "mirror", has the value "2".
    const CVar::CVarInformation numbered("Debug view", labels, 3);
    ASSERT_EQ(numbered.m_choices.Count(), 3u);
    EXPECT_EQ(Wide(numbered.m_choices[2].first), "2");
    EXPECT_EQ(Wide(numbered.m_choices[2].second), "mirror");
    EXPECT_EQ(numbered.m_step, 0.0f);

    // Only the choices are taken from the other record. Step and minimum are this constructor's
    // own defaults, which is why the step is 0.0001 here and 0 above.
    const CVar::CVarInformation copied(UniString(L"Copied"), numbered.m_choices);
    EXPECT_EQ(copied.m_choices.Count(), 3u);
    EXPECT_EQ(copied.m_choices.Capacity(), 3u);
    EXPECT_FLOAT_EQ(copied.m_step, 0.0001f);
    EXPECT_EQ(copied.m_minimum, -1.0f);
}

TEST(CVarRegistration, VariableEntersRegistryAndLeavesOnlyItsOwnEntry)
{
    {
        CVar first(String("t_registered"), String1, 0, CVar::CVarInformation());
        EXPECT_EQ(GVars.FindVar(String("t_registered")), &first);
        {
            // The later variable of the same name takes over the registry entry while the first
            // one still exists.
            CVar second(String("t_registered"), String2, 0, CVar::CVarInformation());
            EXPECT_EQ(GVars.FindVar(String("t_registered")), &second);
        }
        // The entry is removed with the second variable and does not fall back to the first.
        EXPECT_EQ(GVars.FindVar(String("t_registered")), nullptr);
        CVar third(String("t_registered"), String2, 0, CVar::CVarInformation());
        // Assigning between variables leaves the registry alone: the name still leads to the
        // third.
        first = third;
        EXPECT_EQ(GVars.FindVar(String("t_registered")), &third);
    }
    // The third is destroyed before the first and takes its entry with it; the first has none left
    // to remove.
    EXPECT_EQ(GVars.FindVar(String("t_registered")), nullptr);
}
