// The mission objectives as the scripts keep them (their sort with its tie
// order, the status words, ids, hints, no area, a list past its room), the
// objectives page over a 10-pixel font (rows, indents and wrap widths by
// level, colours and boxes by status, the empty page, Back, Escape and the
// scroll keys) and the hints page (newest first with spacers, wrapping, its
// fixed texts, the empty page).
#include "engine/menus/GameMenuHints.h"
#include "engine/menus/GameMenuObjectives.h"
#include "engine/menus/MissionObjective.h"
#include "engine/render/Render.h"
#include "engine/ui/UIControlCheckBox.h"
#include "engine/ui/UIControlLabel.h"
#include "game/GlobalVars.h"
#include "tests/engine/menus/GameMenuWindowsFixture.h"
#include "tests/support/TestFont.h"
#include "tests/support/TestWorld.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Objectives as the scripts write them: ::Objective(order, status, title,
// description, subobjectives) with a name to tell them apart; ::Area(main
// objectives, hints) loads an area with that template.
const char* const ObjectivesScript = R"(
    function Objective(order, status, title, description, subs)
    {
        local o = { OrderId = order, Title = title, Description = description, SubObjectives = subs, name = title };
        if (status != null)
            o.Status <- status;
        return o;
    }
    function Area(objectives, hints)
    {
        ::area <- { qm_Template = { MissionObjectives = objectives, Hints = hints, MissionPDA = [] }
                    function GetObjective(id) { return id in qm_Template.MissionObjectives
                                                       ? qm_Template.MissionObjectives[id] : null; } };
    }
)";

// Base of the model tests and, through ObjectivesPagesTest, of the page tests. It runs the two
// script helpers once per test, so a test body only builds its data with Objective and Area and
// then reads it back through CMissionObjective. Names and Ids flatten a list to plain strings, so
// a whole order can be compared in one expectation.
class MissionObjectivesTest : public GameMenuWindowsTest
{
protected:
    CTestWorld m_world; // the area's name is the loaded map's

    void SetUp() override
    {
        // The base set-up has to come first, since Run executes script in the environment it
        // prepares. If the helpers fail to run, the fatal assertion keeps the test body from
        // starting.
        GameMenuWindowsTest::SetUp();
        ASSERT_TRUE(Run(ObjectivesScript));
    }

    // The objectives' names ("name" slots), in list order.
    static std::vector<std::string> Names(const CMissionObjective::TList& list)
    {
        // The "name" slot is filled by the Objective helper with the title. An object written by
        // hand needs its own name slot to be told apart here.
        std::vector<std::string> names;
        for (const CMissionObjective& objective : list)
            names.push_back(objective.m_script.GetText("name").c_str());
        return names;
    }
    static std::vector<std::string> Ids(const CMissionObjective::TList& list)
    {
        std::vector<std::string> ids;
        for (const CMissionObjective& objective : list)
            ids.push_back(objective.m_id.c_str());
        return ids;
    }
};

using MissionObjectiveModel = MissionObjectivesTest;

// Pins the order of equal keys as well as of different ones. Ties come out reversed: three
// objectives with OrderId 5 written as x, y, z are listed as z, y, x. An objective without OrderId
// and one whose OrderId is the text "9" both count as 0, so they follow the one with 1 and are
// themselves reversed.
TEST_F(MissionObjectiveModel, ListsRunFromTheGreatestOrderIdAndEqualKeysKeepTheSortsOwnOrder)
{
    struct SCase
    {
        // Script text of the subobjectives, pasted as the last argument of the Objective call
        // below, so null and an empty array can be tried as well as real entries.
        const char* subs;
        std::vector<std::string> names;
    };
    const SCase cases[] = {
        {"[Objective(1, null, \"a\", \"\", []), Objective(2, null, \"b\", \"\", []), Objective(3, null, \"c\", \"\", "
         "[])]",
         {"c", "b", "a"}},
        {"[Objective(0, null, \"x\", \"\", []), Objective(0, null, \"y\", \"\", [])]", {"y", "x"}},
        {"[Objective(5, null, \"x\", \"\", []), Objective(5, null, \"y\", \"\", []), Objective(5, null, \"z\", \"\", "
         "[])]",
         {"z", "y", "x"}},
        // A missing or non-number OrderId reads as 0.
        {"[{ name = \"none\" }, Objective(\"9\", null, \"text\", \"\", []), Objective(1, null, \"one\", \"\", [])]",
         {"one", "text", "none"}},
        {"[Objective(4, null, \"only\", \"\", [])]", {"only"}},
        {"[]", {}},
        {"null", {}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.subs);
        ASSERT_TRUE(Run(std::string("::main <- Objective(1, null, \"main\", \"\", ") + c.subs + ");"));
        // A new list for each case, so the expected names are the whole content and nothing is
        // carried over.
        CMissionObjective::TList list;
        CMissionObjective(ScriptValue("::main"), String()).GetSubobjectives(list);
        EXPECT_EQ(Names(list), c.names);
        // The expected ids are as many empty strings as there are names, so the comparison checks
        // the count a second time.
        EXPECT_EQ(Ids(list), std::vector<std::string>(c.names.size(), "")) << "subobjectives have no id";
    }
}

// The ids are the table's keys, and the order comes from OrderId alone: open has 3, flee 2 and
// reach 1, though the script writes reach first. The later checks use that order, as list[1] has
// to be flee, the one objective with a subobjective.
TEST_F(MissionObjectiveModel, MainObjectivesAreTheTemplatesTableWithItsKeysAsIds)
{
    ASSERT_TRUE(Run(R"(
        Area({ reach = Objective(1, "Available", "t_reach", "", []),
               open = Objective(3, "Completed", "t_open", "", []),
               flee = Objective(2, "Failed", "t_flee", "", { a = Objective(0, null, "s", "", []) }) }, []);
    )"));
    CMissionObjective::TList list;
    CMissionObjective::GetMainObjectives(list);
    EXPECT_EQ(Ids(list), (std::vector<std::string>{"open", "flee", "reach"}));
    // GetTitle gives the text key just as the script holds it. Turning it into a shown text is
    // left to the page.
    EXPECT_EQ(list[0].GetTitle(), String("t_open"));

    // A subobjective's id is empty even under a string key.
    CMissionObjective::TList subs;
    // The subobjectives of flee are a table here and not an array, which shows that both forms are
    // read and that the key "a" is not taken over as an id.
    list[1].GetSubobjectives(subs);
    ASSERT_EQ(subs.Count(), 1u);
    EXPECT_TRUE(subs[0].m_id.IsEmpty());

    const CMissionObjective byId = CMissionObjective::GetObjectiveById(String("flee"));
    EXPECT_EQ(byId.m_id, String("flee"));
    EXPECT_EQ(byId.m_script, ScriptValue("::area.qm_Template.MissionObjectives.flee"));
    // An unknown id is no failure: the caller gets an objective with a null script and has to test
    // for that.
    EXPECT_TRUE(CMissionObjective::GetObjectiveById(String("none")).m_script.IsNull());
}

// Codes 0, 1 and 2 belong to the exact words, and 3 stands for everything else: another case, a
// trailing blank, a shortened word, an empty text, a number or no Status slot at all.
TEST_F(MissionObjectiveModel, OnlyTheThreeExactStatusWordsCount)
{
    struct SCase
    {
        const char* status; // script text; nullptr: no Status slot
        int32_t code;
    };
    const SCase cases[] = {
        {"\"Available\"", 0}, {"\"Completed\"", 1}, {"\"Failed\"", 2}, {"\"completed\"", 3}, {"\"Available \"", 3},
        {"\"Comp\"", 3},      {"\"\"", 3},          {"1", 3},          {nullptr, 3},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.status ? c.status : "(missing)");
        // A null status makes the Objective helper leave the slot out, which is how the last case
        // gets an object without Status. The title 5 and the null description serve the checks for
        // non-text values at the end of the loop.
        ASSERT_TRUE(Run(std::string("::o <- Objective(0, ") + (c.status ? c.status : "null") + ", 5, null, []);"));
        const CMissionObjective objective(ScriptValue("::o"), String());
        EXPECT_EQ(objective.GetStatus(), c.code);
        // Only the quoted cases are words that ReadObjectiveStatus can take directly. The number
        // and the absent slot exist only as script values.
        if (c.status && c.status[0] == '"')
        {
            // Cuts off both quotes: "Failed" with its quotes has 8 characters, so 6 are taken from
            // index 1. For the empty text the length is 2 - 2 = 0, which gives an empty word.
            const std::string word(c.status + 1, std::strlen(c.status) - 2);
            EXPECT_EQ(CMissionObjective::ReadObjectiveStatus(String(word.c_str())), c.code);
        }
        // A title or description that is no text reads as empty.
        EXPECT_TRUE(objective.GetTitle().IsEmpty());
        EXPECT_TRUE(objective.GetDescription().IsEmpty());
    }
}

// Hints keep the script's order, and an entry that is no text keeps its place as an empty id, so
// the 7 between h_a and h_b still counts.
TEST_F(MissionObjectiveModel, HintsAreAppendedInTheirOrderAndNoAreaGivesNothing)
{
    ASSERT_TRUE(Run("Area({}, [\"h_a\", 7, \"h_b\"]);"));
    TDynArray<CLocStringId> hints;
    CMissionObjective::GetHintsList(hints);
    // The second call on the same list shows that GetHintsList adds to what is there: three hints
    // become six. A caller that wants only the current hints has to pass an empty list.
    CMissionObjective::GetHintsList(hints);
    std::vector<std::string> keys;
    for (const CLocStringId& hint : hints)
        keys.push_back(hint.m_id.c_str());
    EXPECT_EQ(keys, (std::vector<std::string>{"h_a", "", "h_b", "h_a", "", "h_b"}));

    ASSERT_TRUE(Run("::area <- null;"));
    // Created after the script has run, so that it holds only what the two list calls report.
    CWarningLog log;
    CMissionObjective::TList list;
    CMissionObjective::GetMainObjectives(list);
    EXPECT_TRUE(list.Empty());
    CMissionObjective::GetHintsList(hints);
    // Still the six hints from before, so without an area the list is neither extended nor
    // cleared.
    EXPECT_EQ(hints.Count(), 6u);
    EXPECT_TRUE(log.m_lines.empty()) << "no area is no failure";
}

// Both ways of filling a list are held to the same limit: 40 objectives are offered, 32 fit and 8
// are dropped.
TEST_F(MissionObjectiveModel, ObjectivesPastTheListsRoomAreLeftOutWithOneWarning)
{
    struct SCase
    {
        const char* name;
        const char* script;
        // Chooses the call under test: true reads the area's main objectives, false the
        // subobjectives of ::main.
        bool main;
    };
    const SCase cases[] = {
        {"main",
         "::t <- {};\nfor (local i = 0; i < 40; ++i) ::t[\"o\" + i] <- Objective(i, null, \"m\" + i, \"\", []);\n"
         "Area(::t, []);",
         true},
        {"subobjectives",
         "::s <- [];\nfor (local i = 0; i < 40; ++i) ::s.push(Objective(i, null, \"s\" + i, \"\", []));\n"
         "::main <- Objective(0, null, \"main\", \"\", ::s);",
         false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Run(c.script));
        // One log per case, created after the script ran, so the count below belongs to a single
        // list call.
        CWarningLog log;
        CMissionObjective::TList list;
        if (c.main)
            CMissionObjective::GetMainObjectives(list);
        else
            CMissionObjective(ScriptValue("::main"), String()).GetSubobjectives(list);
        EXPECT_EQ(list.Count(), CMissionObjective::ListCapacity);
        // One warning covers all eight dropped objectives. The check is fatal because the next
        // line reads the first entry.
        ASSERT_EQ(log.m_lines.size(), 1u);
        EXPECT_NE(log.m_lines[0].find("8 past the first 32 left out"), std::string::npos) << log.m_lines[0];
        // The sort still holds over the kept ones.
        for (uint32_t i = 1; i < list.Count(); ++i)
            EXPECT_FALSE(CMissionObjective::ObjectivesOrder()(list[i], list[i - 1])) << i;
    }
}

// The pages over a 10-pixel font "vx_10" (10 pixels high, each character
// 10 wide) as the menu skin's first and fourth fonts, padding P 2, spacing
// S 3, a 400-pixel render height R; the colour variables set apart.
class ObjectivesPagesTest : public MissionObjectivesTest
{
protected:
    // The test values are small and different from each other, so a padding used in place of a
    // spacing changes the result. One box is 2 * 2 + 10 = 14 wide, which the indents below are
    // built from.
    static constexpr float P = 2.0f;
    static constexpr float S = 3.0f;
    static constexpr float H = 10.0f;
    static constexpr uint32_t R = 400;

    void SetUp() override
    {
        MissionObjectivesTest::SetUp();
        // The render height is a global that outlives the test, so it is saved here and put back
        // in TearDown. The wrap widths of both pages are shares of it, which is why it has to be
        // set before a page is built.
        m_renderHeight = GRender.m_renderHeight;
        GRender.m_renderHeight = R;
        CUIWindowSkin& skin = *GGameMenuManager.m_skin;
        skin.m_font = String("vx_10");
        skin.m_font4 = String("vx_10");
        skin.m_padding = P;
        skin.m_spacing = S;
        // The colour expected of the label that stands in for an empty list, on both pages.
        skin.m_colors[GUIWindowColorPrimaryRO] = 0xFF707070u;
        // Saved in the order of Colours(), the same order in which TearDown writes the values
        // back.
        for (CVar* var : Colours())
            m_colours.push_back(var->GetInt());
        // Four different values, so that a title colour used for a description, or an active one
        // for a completed one, fails a comparison. The two failed colours are saved too but keep
        // their defaults, and the status test relies on the default for the title.
        VColorObjectiveTitle.ForceSet(String("0xff000011"));
        VColorObjectiveDescription.ForceSet(String("0xff000012"));
        VColorObjectiveCompletedTitle.ForceSet(String("0xff000021"));
        VColorObjectiveCompletedDescription.ForceSet(String("0xff000022"));
        // The texts are chosen for their wrapping: t_long has 100 characters without a blank and
        // can only be cut inside the word, while t_two has a blank after 30 characters and breaks
        // there. The accented Back text shows whether a caption was looked up or is fixed.
        SetTexts({{"UI_menu_objectives", L"Objectives"},
                  {"UI_label_back", L"Zur\u00fcck"},
                  {"UI_label_no_objectives", L"Nothing to do"},
                  {"t_short", L"Reach the gate"},
                  {"t_two", L"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa bbbbbbbbbb"},
                  {"t_long", std::wstring(100, L'w').c_str()},
                  {"d_gate", L"Past the crates"},
                  {"h_a", L"First hint"},
                  {"h_b", L"Second hint"},
                  {"h_c", L"Third hint"},
                  {"h_long", L"one two three four five six seven eight nine ten"}});
    }
    void TearDown() override
    {
        // The windows go first, while the colours, the render height and the base fixture they
        // were built with are still in place.
        CloseAllWindows();
        size_t i = 0;
        for (CVar* var : Colours())
            var->ForceSet(m_colours[i++]);
        GRender.m_renderHeight = m_renderHeight;
        MissionObjectivesTest::TearDown();
    }

    // The one list of variables for both saving and restoring. Its order has to stay the same
    // between the two, since the saved values are matched by position.
    static std::vector<CVar*> Colours()
    {
        return {&VColorObjectiveTitle,          &VColorObjectiveDescription,
                &VColorObjectiveCompletedTitle, &VColorObjectiveCompletedDescription,
                &VColorObjectiveFailedTitle,    &VColorObjectiveFailedDescription};
    }

    // The items of an ordered list, in order.
    static std::vector<CUIItem*> Items(CUIContainerGrid& list)
    {
        // The cells are keyed by item, so walking them says nothing about their order, and each
        // item is put at the index of its row. This needs rows numbered from 0 to count - 1 with
        // one cell each.
        std::vector<CUIItem*> items(list.m_childExtraInfo.Count());
        for (const auto& cell : list.m_childExtraInfo)
            items[size_t(cell.second.m_row)] = cell.first.Get();
        return items;
    }
    // The objective rows of the page (its separators left out).
    static std::vector<CUIContainerGrid*> Rows(CGameMenuObjectives& page)
    {
        std::vector<CUIContainerGrid*> rows;
        for (CUIItem* item : Items(*page.m_list))
        {
            // An objective's row is a grid and a separator is a label, so the cast gives null for
            // separators and they drop out.
            if (auto* grid = dynamic_cast<CUIContainerGrid*>(item))
                rows.push_back(grid);
        }
        return rows;
    }
    // Null stands both for an empty cell and for a cell that holds something other than a label.
    // An objective's row has the indent in column 0, the box in column 1 and the texts in column
    // 2, with the description under the title.
    static CUIControlLabel* LabelAt(CUIContainerGrid& grid, int row, int column)
    {
        return dynamic_cast<CUIControlLabel*>(At(grid, row, column));
    }
    // A null control reads as "(none)", so an absent label shows up as a readable difference
    // instead of a crash.
    static std::wstring TextOf(CUIControl* control) { return control ? control->GetAsString().c_str() : L"(none)"; }

    uint32_t m_renderHeight = 0;
    std::vector<int> m_colours;
    // As a member it exists before SetUp names it in the skin and until after TearDown has closed
    // the windows.
    CTestFont m_font{"vx_10", 10, 10};
};

using GameMenuObjectivesPage = ObjectivesPagesTest;
using GameMenuHintsPage = ObjectivesPagesTest;

TEST_F(GameMenuObjectivesPage, ASingleObjectiveHasNoSeparatorAndNoIndent)
{
    // "Other" is none of the three status words, so the objective reads as code 3 and its
    // description d_gate must stay hidden.
    ASSERT_TRUE(Run("Area({ gate = Objective(1, \"Other\", \"t_short\", \"d_gate\", []) }, []);"));
    Ptr<CGameMenuObjectives> page(new CGameMenuObjectives);
    EXPECT_EQ(page->m_caption, UniString(L"Objectives"));
    const std::vector<CUIItem*> items = Items(*page->m_list);
    ASSERT_EQ(items.size(), 1u);
    auto* row = dynamic_cast<CUIContainerGrid*>(items[0]);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(At(*row, 0, 0), nullptr) << "no indent spacer";
    EXPECT_EQ(TextOf(LabelAt(*row, 0, 2)), L" Reach the gate");
    EXPECT_EQ(At(*row, 1, 2), nullptr) << "a description only while active";
    EXPECT_EQ(TextOf(page->m_back.Get()), L"  Zur\u00fcck  ");
}

// The tree is walked depth first: top, its subobjective, the one below that, then next. Each level
// moves the row to the right and takes the same width from its wrapping, so the texts still end at
// one right edge.
TEST_F(GameMenuObjectivesPage, SubobjectivesAreIndentedByLevelAndWrapNarrower)
{
    ASSERT_TRUE(Run(R"(
        Area({ top = Objective(2, "Available", "t_long", "", [
                   Objective(1, "Available", "t_long", "", [ Objective(0, "Available", "t_long", "", []) ]) ]),
               next = Objective(1, "Available", "t_short", "", []) }, []);
    )"));
    Ptr<CGameMenuObjectives> page(new CGameMenuObjectives);
    const std::vector<CUIItem*> items = Items(*page->m_list);
    // Every row but the first follows a separator that takes no height.
    ASSERT_EQ(items.size(), 7u);
    // Four rows with a separator between each two make seven items, with the separators at the odd
    // places.
    for (size_t i : {1u, 3u, 5u})
    {
        auto* separator = dynamic_cast<CUIControlLabel*>(items[i]);
        ASSERT_NE(separator, nullptr) << i;
        EXPECT_TRUE(separator->m_noHeightWhenEmpty) << i;
    }
    const std::vector<CUIContainerGrid*> rows = Rows(*page);
    ASSERT_EQ(rows.size(), 4u);
    struct SLevel
    {
        float indent;
        size_t firstLine; // characters of the first line at 0.9 R less the indent
    };
    const float box = 2.0f * P + H;
    // Level 1 is indented by one box, 14, and level 2 by two boxes and one spacing, 2 * 14 + 3 =
    // 31. At 10 per character, 0.9 * 400 = 360 holds 36 characters, 360 - 14 = 346 holds 34 and
    // 360 - 31 = 329 holds 32.
    const SLevel levels[] = {{0.0f, 36}, {box, 34}, {2.0f * box + S, 32}};
    for (int level = 0; level < 3; ++level)
    {
        SCOPED_TRACE(level);
        CUIContainerGrid& row = *rows[size_t(level)];
        CUIControlLabel* spacer = LabelAt(row, 0, 0);
        if (level == 0)
            EXPECT_EQ(spacer, nullptr);
        else
        {
            ASSERT_NE(spacer, nullptr);
            // The indent has to be exactly this wide, so the spacer also has to give up its
            // margin, which would otherwise add to it.
            EXPECT_FLOAT_EQ(spacer->m_fixedWidth, levels[level].indent);
            EXPECT_TRUE(spacer->m_minWidthIsPreferred);
            EXPECT_TRUE(spacer->m_customMargin);
            EXPECT_EQ(spacer->m_margin, 0.0f);
            // Column 0 needs an entry that says no. Were it allowed to grow, spare width would go
            // into the indent and shift the box.
            const auto* expand = row.m_columnExpand.Find(0);
            ASSERT_NE(expand, nullptr);
            EXPECT_FALSE(expand->second);
        }
        const std::wstring title = TextOf(LabelAt(row, 0, 2));
        // Each line of a title starts with a blank. At level 0 the blank is at index 0, the 36
        // characters at 1 to 36 and the line break at 37, hence the + 1.
        EXPECT_EQ(title.find(L'\n'), levels[level].firstLine + 1) << title;
    }
    EXPECT_EQ(TextOf(LabelAt(*rows[3], 0, 2)), L" Reach the gate") << "the next main objective after the subobjectives";
    EXPECT_EQ(LabelAt(*rows[3], 0, 0), nullptr);
}

// Only an available objective shows its description. A completed one ticks the box, a failed one
// strikes its title through and leaves the box empty.
TEST_F(GameMenuObjectivesPage, EachStatusHasItsBoxColoursAndTexts)
{
    struct SCase
    {
        const char* status;
        const char* title;
        bool ticked;
        unsigned titleColour;
        bool struck;
        const wchar_t* row0;
        const wchar_t* row1; // nullptr: no label there
        unsigned descriptionColour;
    };
    // t_two has 30 + 1 + 10 = 41 characters against a width of 36, so it breaks at its blank, and
    // the second line gets the leading blank again.
    const SCase cases[] = {
        {"Completed", "t_short", true, 0xff000021u, false, L" Reach the gate", nullptr, 0},
        // The failed title's colour is its variable's default.
        {"Failed", "t_short", false, 0xff410001u, true, L" Reach the gate", nullptr, 0},
        {"Available", "t_short", false, 0xff000011u, false, L" Reach the gate", L" Past the crates", 0xff000012u},
        {"Available", "t_two", false, 0xff000011u, false, L" aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n bbbbbbbbbb",
         L" Past the crates", 0xff000012u},
        // Without a title the description takes the first row.
        {"Available", "t_empty", false, 0xff000011u, false, L" Past the crates", nullptr, 0xff000012u},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.status) + " " + c.title);
        ASSERT_TRUE(Run(std::string("Area({ gate = Objective(1, \"") + c.status + "\", \"" + c.title +
                        "\", \"d_gate\", []) }, []);"));
        // Set before the page is built, because the page takes its texts in the constructor.
        SetTexts({{"t_empty", L""},
                  {"UI_label_back", L"Back"},
                  {"t_short", L"Reach the gate"},
                  {"t_two", L"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa bbbbbbbbbb"},
                  {"d_gate", L"Past the crates"}});
        Ptr<CGameMenuObjectives> page(new CGameMenuObjectives);
        const std::vector<CUIContainerGrid*> rows = Rows(*page);
        ASSERT_EQ(rows.size(), 1u);
        CUIContainerGrid& row = *rows[0];
        auto* check = dynamic_cast<CUIControlCheckBox*>(At(row, 0, 1));
        ASSERT_NE(check, nullptr);
        bool ticked = false;
        ASSERT_TRUE(check->GetValueToBool(ticked, false));
        EXPECT_EQ(ticked, c.ticked);
        EXPECT_TRUE(check->m_readOnly);
        EXPECT_TRUE(check->m_customColor);
        // The box takes the title's colour even where no title is shown and the description stands
        // beside it.
        EXPECT_EQ(check->m_color, c.titleColour);

        CUIControlLabel* first = LabelAt(row, 0, 2);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(TextOf(first), c.row0);
        EXPECT_EQ(first->m_strikeThrough, c.struck);
        // The three conditions together mean that row 0 holds the title. Only the case with the
        // empty title has no second label, no strike and no tick, and there row 0 is the
        // description with its own colour.
        EXPECT_EQ(first->m_textColor, c.row1 || c.struck || c.ticked ? c.titleColour : c.descriptionColour);
        EXPECT_EQ(first->m_margin, 0.0f);
        EXPECT_EQ(TextOf(LabelAt(row, 1, 2)), c.row1 ? c.row1 : L"(none)");
        if (c.row1)
        {
            EXPECT_EQ(LabelAt(row, 1, 2)->m_textColor, c.descriptionColour);
            EXPECT_TRUE(LabelAt(row, 1, 2)->m_font.IsEmpty()) << "descriptions keep the first font";
        }
        // Both skin fonts have the same name in this fixture, so what tells the two apart is
        // whether a font is set at all: a title names one, a description leaves it empty.
        EXPECT_EQ(first->m_font, c.row1 || c.struck || c.ticked ? String("vx_10") : String());
        CloseAllWindows();
    }
}

TEST_F(GameMenuObjectivesPage, ABoxClickChangesNothing)
{
    ASSERT_TRUE(Run("Area({ gate = Objective(1, \"Available\", \"t_short\", \"\", []) }, []);"));
    Ptr<CGameMenuObjectives> page(new CGameMenuObjectives);
    auto* check = dynamic_cast<CUIControlCheckBox*>(At(*Rows(*page)[0], 0, 1));
    ASSERT_NE(check, nullptr);
    // The click is aimed at the box's own offset, so a refusal cannot come from missing the box.
    // Press, release, the space key and a direct SetValue all have to be turned down.
    EXPECT_FALSE(check->OnMouseClicked(check->m_boxOffset, true));
    EXPECT_FALSE(check->OnMouseClicked(check->m_boxOffset, false));
    EXPECT_FALSE(check->OnCharEvent(' '));
    EXPECT_FALSE(check->SetValue(true));
    // Starts as true, so the false expected below must really have been read from the box.
    bool ticked = true;
    ASSERT_TRUE(check->GetValueToBool(ticked, false));
    EXPECT_FALSE(ticked);
    EXPECT_EQ(TakeLog(), "");
}

TEST_F(GameMenuObjectivesPage, WithoutObjectivesTheListSaysSoInTheGreyedColour)
{
    // No area, an area with an empty table and an area whose objectives are null all have to end
    // in the same single label.
    for (const char* script : {"::area <- null;", "Area({}, []);", "Area(null, null);"})
    {
        SCOPED_TRACE(script);
        ASSERT_TRUE(Run(script));
        Ptr<CGameMenuObjectives> page(new CGameMenuObjectives);
        const std::vector<CUIItem*> items = Items(*page->m_list);
        ASSERT_EQ(items.size(), 1u);
        auto* label = dynamic_cast<CUIControlLabel*>(items[0]);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(TextOf(label), L"Nothing to do");
        EXPECT_EQ(label->m_textColor, 0xFF707070u);
        CloseAllWindows();
    }
}

TEST_F(GameMenuObjectivesPage, BackAndEscapePopAndScrollKeysPassWhileTheListFits)
{
    ASSERT_TRUE(Run("Area({ gate = Objective(1, \"Available\", \"t_short\", \"d_gate\", []) }, []);"
                    "::stack <- [\"objectives\"];"));
    {
        Ptr<CGameMenuObjectives> page(new CGameMenuObjectives);
        // Makes the page the manager's current menu, whose name is expected as the menu to return
        // the focus to after Back.
        GGameMenuManager.SetCurrentMenu(String("objectives"), Ptr<CUIWindow>(page));
        page->PrecalculateSize();
        // The bar's state is known only after the layout. In 1000 by 1000 one short objective
        // fits, so the list has nothing to scroll and must let the keys through.
        page->PreCalculate(Vec2(1000.0f, 1000.0f));
        EXPECT_FALSE(page->m_list->m_verticalBarShown);
        for (const int key : {142, 143, 170, 171})
            EXPECT_FALSE(page->OnKeyScroll(key, true)) << key;
        // Drops whatever was logged while the page was opened, so the log below holds only what
        // Back caused.
        TakeLog();
        page->OnControlValueChanged(Ptr<CUIControl>(page->m_back));
        EXPECT_EQ(TakeLog(), "Pop");
        EXPECT_TRUE(page->m_readOnly);
        EXPECT_TRUE(page->IsDestroyLater());
        EXPECT_EQ(GGameMenuManager.m_focusReturnMenu, String("objectives"));
    }
    CloseAllWindows();
    // The first page's Pop has already worked on the stack, so the second page gets a new one.
    ASSERT_TRUE(Run("::stack <- [\"objectives\"];"));
    Ptr<CGameMenuObjectives> page(new CGameMenuObjectives);
    TakeLog();
    EXPECT_TRUE(page->OnKeyEvent(CGameMenu::KeyEscape, true));
    EXPECT_EQ(TakeLog(), "Pop");
}

TEST_F(GameMenuObjectivesPage, WhileTheListShowsItsScrollBarItTakesTheScrollKeys)
{
    ASSERT_TRUE(Run("Area({ gate = Objective(1, \"Available\", \"t_short\", \"d_gate\", []) }, []);"));
    Ptr<CGameMenuObjectives> page(new CGameMenuObjectives);
    // The scroll state is written by hand instead of being laid out: 1000 of content in a view of
    // 100 leaves room to scroll.
    page->m_list->m_verticalBarShown = true;
    page->m_list->m_contentSize = Vec2(100.0f, 1000.0f);
    page->m_list->m_viewport = Vec2(100.0f, 100.0f);
    for (const int key : {142, 143, 170, 171})
        EXPECT_TRUE(page->OnKeyScroll(key, true)) << key;
    EXPECT_FALSE(page->OnKeyScroll(13, true)) << "not a scroll key";
    EXPECT_FALSE(page->m_list->m_allowHorizontalScroll);
}

// The script's last hint is the newest and comes first. Each wrapped line is a row of its own, and
// a spacer is a label with an empty text, which is why both appear as separate entries in the
// expected lines.
TEST_F(GameMenuHintsPage, HintsShowNewestFirstWithASpacerBetweenTwo)
{
    struct SCase
    {
        const char* hints;
        std::vector<std::wstring> lines; // "" for a spacer
    };
    const SCase cases[] = {
        {"[\"h_a\", \"h_b\", \"h_c\"]", {L"Third hint", L"", L"Second hint", L"", L"First hint"}},
        {"[\"h_b\"]", {L"Second hint"}},
        // 0.78 R holds 31 characters.
        {"[\"h_a\", \"h_long\"]", {L"one two three four five six", L"seven eight nine ten", L"", L"First hint"}},
        // An empty text is left out; the one shown after it keeps its spacer.
        {"[\"h_a\", \"h_empty\"]", {L"", L"First hint"}},
        {"[]", {L"[ NO HINTS ]"}},
        {"null", {L"[ NO HINTS ]"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.hints);
        ASSERT_TRUE(Run(std::string("Area({}, ") + c.hints + ");"));
        SetTexts({{"h_a", L"First hint"},
                  {"h_b", L"Second hint"},
                  {"h_c", L"Third hint"},
                  {"h_empty", L""},
                  {"h_long", L"one two three four five six seven eight nine ten"}});
        Ptr<CGameMenuHints> page(new CGameMenuHints);
        // Item 0 is the list and item 1 the Back button. The lookups by index in these tests
        // depend on that.
        ASSERT_EQ(page->m_items.Count(), 2u);
        auto* list = dynamic_cast<CUIContainerOrder*>(page->m_items.Find(0)->second.m_control.Get());
        ASSERT_NE(list, nullptr);
        std::vector<std::wstring> lines;
        for (CUIItem* item : Items(*list))
            lines.push_back(TextOf(dynamic_cast<CUIControl*>(item)));
        EXPECT_EQ(lines, c.lines);
        CloseAllWindows();
    }
}

TEST_F(GameMenuHintsPage, ItsTextsAreFixedAndTheEmptyPageIsGreyed)
{
    // All three keys get texts that differ from the English ones, so "Hints" and "Back" below can
    // only be fixed strings and not looked up.
    SetTexts({{"UI_label_back", L"Zur\u00fcck"}, {"UI_menu_back", L"Zur\u00fcck"}, {"UI_menu_hints", L"Hinweise"}});
    Ptr<CGameMenuHints> page(new CGameMenuHints);
    EXPECT_EQ(page->m_caption, UniString(L"Hints"));
    EXPECT_EQ(TextOf(Button(*page, 1)), L"  Back  ");
    EXPECT_EQ(page->m_items.Find(1)->second.m_menuId, String("__back"));
    auto* list = dynamic_cast<CUIContainerOrder*>(page->m_items.Find(0)->second.m_control.Get());
    ASSERT_NE(list, nullptr);
    auto* none = dynamic_cast<CUIControlLabel*>(Items(*list)[0]);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->m_textColor, 0xFF707070u);
}

TEST_F(GameMenuHintsPage, TheListScrollsOnlyVertically)
{
    ASSERT_TRUE(Run("Area({}, [\"h_long\"]);"));
    Ptr<CGameMenuHints> page(new CGameMenuHints);
    auto* list = dynamic_cast<CUIContainerOrder*>(page->m_items.Find(0)->second.m_control.Get());
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->m_allowVerticalScroll);
    EXPECT_FALSE(list->m_allowHorizontalScroll);
    EXPECT_TRUE(page->m_items.Find(0)->second.m_grow);
}

TEST_F(GameMenuHintsPage, BackAndEscapePopTheStack)
{
    ASSERT_TRUE(Run("Area({}, [\"h_a\"]); ::stack <- [\"hints\"];"));
    Ptr<CGameMenuHints> page(new CGameMenuHints);
    GGameMenuManager.SetCurrentMenu(String("hints"), Ptr<CUIWindow>(page));
    TakeLog();
    EXPECT_TRUE(page->OnKeyEvent(CGameMenu::KeyPadBack, true));
    EXPECT_EQ(TakeLog(), "Pop");
    // The key has already popped once, so the stack is set again before the same page gets its
    // button pressed.
    ASSERT_TRUE(Run("::stack <- [\"hints\"];"));
    Press(*page, 1);
    EXPECT_EQ(TakeLog(), "Pop");
    EXPECT_TRUE(page->IsDestroyLater());
    EXPECT_EQ(GGameMenuManager.m_focusReturnMenu, String("hints"));
}
} // namespace
