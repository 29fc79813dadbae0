// The script value tweaker through the script API: one row per name (the
// last tweak wins and goes last), each edit stored and told to the script
// once with its value, the controls by type and range, the window shown and
// hidden with its rows, unknown names and types, a failing callback, and no
// notice reaching a tweaker that the host has deleted.
#include "engine/devtools/SquirrelValueTweaker.h"

#include "engine/editor/UIControlLineEditWithSlider.h"
#include "engine/editor/UIControlVector.h"
#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIControlLineEdit.h"
#include "engine/ui/UIFormsManager.h"
#include "engine/ui/UIWindow.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/SquirrelImpl.h"
#include "tests/engine/ui/UIValueControlFixture.h"
#include "tests/squirrel/host/ScriptHostFixture.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The script host is opened on top of the UI fixture, since a tweak builds real controls and a
// window. Cases reach the tweaker through script code (Run) or directly (Tweaker) and read the
// callbacks back from a script array.
class SquirrelValueTweaker : public UIValueControlFixture
{
protected:
    void SetUp() override
    {
        UIValueControlFixture::SetUp();
        m_previousAllocator = OpenScriptHostWithRootTable();
        // Record(name) makes a callback that appends its name and every argument to ::calls as one
        // text. Because it takes any number of arguments it serves scalars and vectors alike:
        // Record("offset") called with 1, 5, 3 adds "offset 1 5 3".
        ASSERT_TRUE(Run("::calls <- [];"
                        "function Record(name) { return function(...):(name) {"
                        "  local text = name; for (local i = 0; i < vargc; i++) text += \" \" + vargv[i];"
                        "  ::calls.append(text); } }"));
    }
    void TearDown() override
    {
        // Null once a case has closed the host itself, so the host is not closed twice.
        if (m_previousAllocator)
            CloseScriptHostWithRootTable(m_previousAllocator);
        // The UI goes last, in reverse of SetUp, because closing the host also destroys the
        // tweaker's window.
        UIValueControlFixture::TearDown();
    }

    static bool Run(const std::string& code) { return GSquirrel.RunCode(code.c_str()); }
    // The tweaker belongs to the host, so this may be called only while the host is open.
    static CSquirrelValueTweaker& Tweaker() { return *GSquirrel.m_impl->GetValueTweaker(); }
    static std::vector<std::string> Calls() { return ScriptTexts("calls"); }
    // The names come in row order, which the cases compare as well as the names themselves.
    static std::vector<std::string> RowNames()
    {
        std::vector<std::string> names;
        for (uint32_t i = 0; i < Tweaker().m_rows.Count(); ++i)
            names.push_back(Tweaker().m_rows[i].m_var.m_name.c_str());
        return names;
    }
    // The index is the current position in m_rows: tweaking a name again moves its row to the end,
    // so an index from before that call may name another row.
    static CUIControl& Row(uint32_t i) { return *Tweaker().m_rows[i].m_control; }

    CSquirrelAllocator* m_previousAllocator = nullptr;
};

TEST_F(SquirrelValueTweaker, TweakingANameAgainKeepsOneRowLastWithTheSecondCallsValueRangeAndCallback)
{
    // "a" starts at row 0, and its second tweak takes that row away and appends a new one behind
    // "b". The new call also differs in value, range and callback, so anything kept from the first
    // would show.
    ASSERT_TRUE(Run("Debug.TweakFloat(\"a\", 1.0, Record(\"first\"));"
                    "Debug.TweakFloat(\"b\", 5.0, Record(\"b\"));"
                    "Debug.TweakFloatBoundings(\"a\", 2.0, 0, 4, Record(\"second\"));"));
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"b", "a"}));
    const CSquirrelVar& a = Tweaker().m_rows[1].m_var;
    EXPECT_EQ(a.GetFloat(), 2.0f);
    EXPECT_TRUE(a.m_hasRange);
    EXPECT_EQ(a.GetMaximum(), 4.0f);
    EXPECT_TRUE(Calls().empty()) << "building rows calls no callback";
    // Counts the controls in the window's grid as well as the entries in m_rows: the replaced
    // row's control must have left the window too.
    EXPECT_EQ(static_cast<CUIContainerGrid*>(Tweaker().m_window->m_container.Get())->m_childInfo.Count(), 2u);

    // This unchecked cast holds only because a float with a range gets the edit with a slider. Row
    // 1 is the new "a".
    auto& edit = static_cast<CUIControlLineEditWithSlider&>(Row(1));
    edit.m_lineEdit->SetValue(3.5f);
    // A single entry shows both that the edit called back once and that the callback named "first"
    // is no longer attached. 3.5 lies inside the range 0 to 4, so no limit changes it.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"second 3.5"}));
    EXPECT_FLOAT_EQ(ScriptValue("Debug.GetTweakFloat(\"a\")").GetFloat(), 3.5f);
}

TEST_F(SquirrelValueTweaker, EachRowIsTheControlOfItsTypeAndEachEditCallsBackOnceWithTheValue)
{
    ASSERT_TRUE(Run("Debug.TweakInt(\"count\", 3, Record(\"count\"));"
                    "Debug.TweakFloat(\"speed\", 1.0, Record(\"speed\"));"
                    "Debug.TweakVec(\"offset\", 1, 2, 3, Record(\"offset\"));"));
    CSquirrelValueTweaker& tweaker = Tweaker();
    {
        SCOPED_TRACE("an integer without range: a line edit of integers");
        auto* edit = dynamic_cast<CUIControlLineEdit*>(&Row(0));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->m_numberType, CUIControl::VALUE_TYPE_INT);
        EXPECT_EQ(std::wstring(edit->GetAsString().c_str()), L"3");
        EXPECT_EQ(std::wstring(edit->m_hint.c_str()), L"count");
        edit->SetValue(int32_t(7));
    }
    {
        SCOPED_TRACE("a float without range: a line edit of floats");
        auto* edit = dynamic_cast<CUIControlLineEdit*>(&Row(1));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->m_numberType, CUIControl::VALUE_TYPE_FLOAT);
        edit->SetValue(2.5f);
    }
    {
        SCOPED_TRACE("a vector: three side-by-side edits without sliders");
        auto* vector = dynamic_cast<CUIControlVector*>(&Row(2));
        ASSERT_NE(vector, nullptr);
        EXPECT_EQ(vector->m_count, 3);
        EXPECT_TRUE(vector->m_sliders.Count() == 0);
        EXPECT_EQ(*vector->m_vec4, Vec4(1, 2, 3, 0));
        // Only the middle component is edited, yet the callback gets the whole vector: 1 5 3.
        vector->m_edits[1]->SetValue(5.0f);
    }
    // One entry per edit, in the order of the edits above; a second notice for the same edit would
    // add an entry and fail the comparison.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"count 7", "speed 2.5", "offset 1 5 3"}));
    EXPECT_EQ(ScriptValue("Debug.GetTweakInt(\"count\")").GetInt(), 7);
    EXPECT_EQ(tweaker.GetVar("offset")->GetVec(), Vec3(1, 5, 3));
    // The integer's bits read as a float: no conversion.
    const int32_t seven = 7;
    // The bits of the integer 7 make a tiny float of about 9.8e-45, so a getter that converted and
    // answered 7.0 would fail the exact comparison. The copy by memcpy reads the bits without
    // breaking the aliasing rules.
    float bits;
    std::memcpy(&bits, &seven, sizeof(bits));
    EXPECT_EQ(ScriptValue("Debug.GetTweakFloat(\"count\")").GetFloat(), bits);
}

TEST_F(SquirrelValueTweaker, RangesBecomeTheSliderOfAnIntegerAndTheLimitsOfEveryVectorComponent)
{
    CSquirrelValueTweaker& tweaker = Tweaker();
    // These rows are made without the script and carry an empty callback object, so a row must be
    // buildable with no callback set.
    tweaker.TweakVar(CSquirrelVar(String("level"), int32_t(4), int32_t(-2), int32_t(10), CScriptObject()));
    tweaker.TweakVar(CSquirrelVar(String("box"), Vec3(1, 2, 3), -1.0f, 6.0f, CScriptObject()));
    auto* slider = dynamic_cast<CUIControlLineEditWithSlider*>(&Row(0));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->m_valueType, CUIControl::VALUE_TYPE_INT);
    // The slider keeps its limits as floats even for an integer, while the value itself stays an
    // integer behind m_intValue.
    EXPECT_EQ(slider->m_slider->m_min, -2.0f);
    EXPECT_EQ(slider->m_slider->m_max, 10.0f);
    EXPECT_EQ(*slider->m_intValue, 4);
    auto* vector = dynamic_cast<CUIControlVector*>(&Row(1));
    ASSERT_NE(vector, nullptr);
    // A vector has one range for all its components, so each of the three edits must carry the
    // same -1 to 6.
    for (uint32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(vector->m_edits[i]->m_min, -1.0f);
        EXPECT_EQ(vector->m_edits[i]->m_max, 6.0f);
    }
}

TEST_F(SquirrelValueTweaker, TheWindowShowsWithRowsAndHidesWhenTheScriptStopsTheLast)
{
    // Stopping a name that was never tweaked is no script error, and it must not create the window
    // either.
    ASSERT_TRUE(Run("Debug.StopTweaking(\"never\");"));
    EXPECT_FALSE(Tweaker().m_window) << "nothing before the first tweak";

    ASSERT_TRUE(Run("Debug.TweakFloat(\"only\", 1.0, Record(\"only\"));"));
    // The reference stays good to the end of the case because the window is only hidden when its
    // last row goes, then shown again for the next tweak.
    CUIWindow& window = *Tweaker().m_window;
    EXPECT_EQ(std::wstring(window.m_caption.c_str()), L"Squirrel tweakables");
    EXPECT_EQ(window.m_flags, 123);
    EXPECT_TRUE(window.m_visible);
    EXPECT_TRUE(window.m_container->m_allowVerticalScroll);
    EXPECT_FALSE(window.m_container->m_allowHorizontalScroll);
    ASSERT_TRUE(Run("Debug.StopTweaking(\"only\");"));
    EXPECT_FALSE(window.m_visible);
    EXPECT_TRUE(RowNames().empty());
    // Minimized while it is hidden, so the next tweak has two states to undo: it must show the
    // window and also restore it.
    window.SetMinimized(true);
    ASSERT_TRUE(Run("Debug.TweakFloat(\"again\", 1.0, Record(\"again\"));"));
    EXPECT_TRUE(window.m_visible);
    EXPECT_FALSE(window.m_minimized);
}

TEST_F(SquirrelValueTweaker, NamesMatchWhole)
{
    struct SCase
    {
        const char* asked;
        int value; // GetTweakInt's answer
    };
    ASSERT_TRUE(Run("Debug.TweakInt(\"speed\", 4, Record(\"speed\")); Debug.TweakInt(\"\", 9, Record(\"empty\"));"));
    // "speedy" is longer than the stored name and "spee" shorter, so a comparison that stopped at
    // the end of either text would answer 4 for one of them. An unknown name answers 0, which no
    // stored value here equals.
    const SCase cases[] = {{"speed", 4}, {"speedy", 0}, {"spee", 0}, {"", 9}, {"other", 0}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.asked);
        EXPECT_EQ(ScriptValue(std::string("Debug.GetTweakInt(\"") + c.asked + "\")").GetInt(), c.value);
    }
    // Stopping goes by the whole name too: the longer "speedy" must leave the row of "speed" in
    // place.
    ASSERT_TRUE(Run("Debug.StopTweaking(\"speedy\");"));
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"speed", ""}));
}

TEST_F(SquirrelValueTweaker, AnUnknownTypeAddsNoRowAndAFailingCallbackKeepsTheNewValue)
{
    CSquirrelVar odd(String("odd"), 1.0f, CScriptObject());
    // The constructor has set the type of a float; overwriting it gives a type that TweakVar has
    // no control for.
    odd.m_type = 7;
    {
        CWarningLog log;
        Tweaker().TweakVar(odd);
        EXPECT_EQ(log.m_lines, std::vector<std::string>{"CSquirrelValueTweaker::TweakVar error!\n"});
    }
    EXPECT_TRUE(RowNames().empty());

    ASSERT_TRUE(Run("Debug.TweakFloat(\"bad\", 1.0, function(v) { throw \"no\"; });"));
    CWarningLog log;
    Row(0).SetValue(6.0f);
    // Counted instead of comparing the whole log, so other lines about the thrown error are
    // allowed, but the failed call itself must be reported exactly once.
    EXPECT_EQ(std::count(log.m_lines.begin(), log.m_lines.end(), "Problem running squirrel call!\n"), 1);
    // The failure does not roll the edit back: the row holds 6, not the 1 it started with.
    EXPECT_EQ(Tweaker().GetVar("bad")->GetFloat(), 6.0f);
    EXPECT_EQ(ScriptValue("Debug.GetTweakFloat(\"nothing\")").GetFloat(), 0.0f);
}

TEST_F(SquirrelValueTweaker, AfterTheHostsShutdownARowsEditReachesNothingAndTheWindowIsGone)
{
    ASSERT_TRUE(Run("Debug.TweakFloat(\"gone\", 1.0, Record(\"gone\"));"));
    // These references keep the row and the window alive past the host's shutdown, so their state
    // can still be read afterwards.
    const Ptr<CUIControl> row(&Row(0));
    const Ptr<CUIWindow> window = Tweaker().m_window;
    CloseScriptHostWithRootTable(m_previousAllocator);
    // Tells TearDown that the host is already closed.
    m_previousAllocator = nullptr;
    // The tweaker has to take itself off the row's observers before it dies, or the edit below
    // would call into freed memory.
    EXPECT_EQ(row->m_observers.Count(), 0u);
    EXPECT_TRUE(window->m_destroyed);
    row->SetValue(3.0f); // reaches no deleted tweaker (the sanitizers watch)
}
} // namespace
