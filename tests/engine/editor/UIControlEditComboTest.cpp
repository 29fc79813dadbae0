// The value history in its console variable (additions, reading, the
// combos built over it, texts of any length) and the edit combo: picks from
// its list, the commits of the line edit, the drop-down button's place while
// read-only, and the history it records.
#include "engine/console/CVar.h"
#include "engine/editor/UIControlEditCombo.h"
#include "tests/engine/editor/UICompositeTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

extern CVar VEditorMaterialsTextureLast;

namespace
{
using UIHistory = UICompositeFixture;
using UIControlEditCombo = UICompositeFixture;

CVar& History() { return VEditorMaterialsTextureLast; }
std::string HistoryText() { return History().GetValue().c_str(); }

std::vector<std::string> Entries(const CUIControlComboBox& combo)
{
    std::vector<std::string> entries;
    for (const auto& entry : combo.m_entries)
        entries.push_back(entry.first.ToString().c_str());
    return entries;
}

// "e0,e1,..." of count entries.
std::string Numbered(int count, const char* prefix = "e")
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i ? "," : "") + std::string(prefix) + std::to_string(i);
    return text;
}

// Writes every key event as "<key> <down>".
class CKeyRecorder : public CUIItemObserver
{
public:
    void OnControlKeyEvent(Ptr<CUIControl> control, int key, bool down) override
    {
        m_keys.push_back(std::to_string(key) + (down ? " down" : " up"));
        m_controls.push_back(control.Get());
    }
    void OnControlValueChanged(Ptr<CUIControl>) override { ++m_changes; }
    std::vector<std::string> m_keys;
    std::vector<const CUIControl*> m_controls;
    int m_changes = 0;
};

TEST_F(UIHistory, AnAdditionPutsTheValueInFrontOfTheTenNewest)
{
    struct SCase
    {
        std::string before;
        const char* value;
        std::string after;
    };
    const SCase cases[] = {
        {"b,a", "c", "c,b,a"},
        {"b,a", "a", "a,b"},
        {",,x,,y,", "", "x,y"},
        {"a,b,a", "a", "a,a,b"}, // the last entry is the equal one removed
        {"a,b,c", "b", "b,a,c"},
        {Numbered(11), "new", "new," + Numbered(10)},
        {Numbered(11), "e10", "e10," + Numbered(10)}, // the oldest was dropped before the compare
        {"", "a,b", "a,b"},                           // stored as one entry
        {"", "", ""},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.before + " + " + c.value);
        History().ForceSet(String(c.before.c_str()));
        GHistoryAdd(History(), String(c.value));
        EXPECT_EQ(HistoryText(), c.after);
    }
}

TEST_F(UIHistory, ReadersShowTheTenNewestWhateverTheText)
{
    struct SCase
    {
        const char* what;
        std::string text;
        std::vector<std::string> shown;
    };
    std::vector<std::string> ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back("e" + std::to_string(i));
    const std::string longEntry(100000, 'x');
    const SCase cases[] = {
        {"eleven stored", Numbered(11), ten},          {"ten thousand entries", Numbered(10000), ten},
        {"commas only", std::string(100000, ','), {}}, {"one long entry", longEntry + ",b", {longEntry, "b"}},
        {"a comma inside a value", "a,b", {"a", "b"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        History().ForceSet(String(c.text.c_str()));
        Ptr<CUIControlComboBox> combo = GHistoryCreateCombo(History(), nullptr, false);
        EXPECT_EQ(Entries(*combo), c.shown);
        EXPECT_TRUE(combo->GetAsString().IsEmpty());
        Ptr<CUIControlEditCombo> line = GHistoryCreateLineCombo(History(), nullptr, false);
        EXPECT_EQ(Entries(*line->m_combo), c.shown);
        EXPECT_TRUE(line->GetAsString().IsEmpty());
        combo->Destroy();
        line->Destroy();
    }
    History().ForceSet(String(Numbered(10000).c_str()));
    GHistoryAdd(History(), String("new"));
    EXPECT_EQ(HistoryText(), "new," + Numbered(10)) << "an addition reads ten as well";
}

TEST_F(UIHistory, AnEmptyHistoryGivesAReadOnlyComboUntilTheFirstValue)
{
    History().ForceSet(String(""));
    CNoticeRecorder observer;
    Ptr<CUIControlComboBox> combo = GHistoryCreateCombo(History(), &observer, true);
    EXPECT_TRUE(combo->m_readOnly);
    EXPECT_EQ(combo->m_observers.Count(), 1u);
    EXPECT_FALSE(GHistoryCreateCombo(History(), nullptr, false)->m_readOnly) << "only with the flag";
    Ptr<CUIControlEditCombo> line = GHistoryCreateLineCombo(History(), nullptr, true);
    EXPECT_TRUE(line->m_readOnly);
    EXPECT_TRUE(line->m_lineEdit->m_readOnly);

    GHistorySetOpened(History(), String("a.dds"), Ptr<CUIControl>(combo));
    EXPECT_FALSE(combo->m_readOnly);
    EXPECT_EQ(Entries(*combo), std::vector<std::string>{"a.dds"});
    GHistorySetOpened(History(), String("b.dds"), Ptr<CUIControl>(line));
    EXPECT_FALSE(line->m_readOnly);
    EXPECT_EQ(Entries(*line->m_combo), (std::vector<std::string>{"b.dds", "a.dds"}));

    // A cleaned empty history makes the control read-only again.
    History().ForceSet(String(",,"));
    GHistorySetOpened(History(), String(""), Ptr<CUIControl>(combo));
    EXPECT_TRUE(combo->m_readOnly);
    combo->Destroy();
    line->Destroy();
}

TEST_F(UIHistory, ARefreshedListHoldsElevenAndANewOneShowsTen)
{
    History().ForceSet(String(Numbered(10).c_str()));
    Ptr<CUIControlComboBox> combo = GHistoryCreateCombo(History(), nullptr, false);
    GHistorySetOpened(History(), String("new"), Ptr<CUIControl>(combo));
    EXPECT_EQ(combo->m_entries.Count(), 11u);
    Ptr<CUIControlComboBox> later = GHistoryCreateCombo(History(), nullptr, false);
    ASSERT_EQ(later->m_entries.Count(), 10u);
    EXPECT_EQ(later->m_entries[0].first, UniString(L"new"));
    EXPECT_EQ(later->m_entries[9].first, UniString(L"e8"));
    combo->Destroy();
    later->Destroy();
}

TEST_F(UIControlEditCombo, APickSetsTheTextTakesTheFocusAndRaisesEnter)
{
    TDynArray<UniString> texts;
    texts.PushBack(UniString(L"alpha"));
    texts.PushBack(UniString(L"beta"));
    Ptr<CUIControlEditCombo> combo(new CUIControlEditCombo(texts, UniString(L"alpha")));
    CKeyRecorder observer;
    combo->SetObserver(&observer);
    EXPECT_EQ(combo->GetAsString(), UniString(L"alpha"));
    EXPECT_EQ(combo->m_lineEdit->GetAsString(), UniString(L"alpha"));

    // The text already in the line edit: nothing at all.
    combo->m_combo->RawSetString(UniString(L"alpha"));
    combo->OnControlValueChanged(Ptr<CUIControl>(combo->m_combo));
    EXPECT_TRUE(observer.m_keys.empty());
    EXPECT_EQ(observer.m_changes, 0);
    EXPECT_FALSE(combo->m_lineEdit->m_hasFocus);

    combo->m_combo->SetValue(UniString(L"beta"));
    EXPECT_EQ(combo->m_lineEdit->GetAsString(), UniString(L"beta"));
    EXPECT_EQ(combo->GetAsString(), UniString(L"beta"));
    EXPECT_TRUE(combo->m_lineEdit->m_hasFocus);
    EXPECT_EQ(observer.m_keys, std::vector<std::string>{"13 down"});
    ASSERT_EQ(observer.m_controls.size(), 1u);
    EXPECT_EQ(observer.m_controls[0], static_cast<CUIControl*>(combo.Get())) << "from the composite";
    EXPECT_EQ(observer.m_changes, 1);
    combo->Destroy();
}

TEST_F(UIControlEditCombo, TheListOpensUnderTheLineEdit)
{
    TDynArray<UniString> texts;
    texts.PushBack(UniString(L"alpha"));
    Ptr<CUIControlEditCombo> combo(new CUIControlEditCombo(texts, UniString()));
    Frame(*combo);
    combo->m_combo->ListDropDown();
    ASSERT_TRUE(combo->m_combo->IsOpen());
    const Ptr<CUIWindow> list = combo->m_combo->m_dropDownWindow;
    EXPECT_EQ(list->m_position.x, combo->m_lineEdit->m_renderPosition.x);
    EXPECT_GT(list->m_position.y, combo->m_lineEdit->m_renderPosition.y);
    EXPECT_GE(list->m_fixedWidth, combo->m_lineEdit->m_renderSize.x) << "as wide as the edit and the button";
    combo->Destroy();
    EXPECT_FALSE(combo->m_combo) << "the list closed with the composite";
    CUIItem::PerformDestroy();
}

TEST_F(UIControlEditCombo, EnterAndAFocusLossCommitTheTypedText)
{
    Ptr<CUIControlEditCombo> combo(new CUIControlEditCombo(UniString(), String()));
    CKeyRecorder observer;
    combo->SetObserver(&observer);
    combo->m_lineEdit->RawSetString(UniString(L"typed"));
    EXPECT_TRUE(combo->GetAsString().IsEmpty()) << "typing commits nothing";
    combo->OnControlKeyEvent(Ptr<CUIControl>(combo->m_lineEdit), Enter, true);
    EXPECT_EQ(combo->GetAsString(), UniString(L"typed"));
    EXPECT_EQ(observer.m_keys, std::vector<std::string>{"13 down"}) << "the key goes on";
    EXPECT_EQ(observer.m_changes, 1);

    combo->m_lineEdit->RawSetString(UniString(L"left"));
    combo->OnItemLostFocus(Ptr<CUIItem>(combo->m_lineEdit));
    EXPECT_EQ(combo->GetAsString(), UniString(L"left"));
    EXPECT_EQ(observer.m_changes, 2);

    // Keys of another child are ignored.
    combo->OnControlKeyEvent(Ptr<CUIControl>(combo->m_combo), Enter, true);
    EXPECT_EQ(observer.m_keys.size(), 1u);
    combo->Destroy();
}

TEST_F(UIControlEditCombo, ReadOnlyHidesTheButtonAndWritablePutsItBackAtTheRight)
{
    Ptr<CUIControlEditCombo> combo(new CUIControlEditCombo(UniString(L"x"), String()));
    Frame(*combo);
    EXPECT_GT(combo->m_combo->m_renderPosition.x, combo->m_lineEdit->m_renderPosition.x);
    EXPECT_FALSE(combo->m_combo->m_showText);
    EXPECT_FALSE(combo->m_combo->AllowFocus());
    EXPECT_EQ(combo->m_combo->m_dropDownParent.Get(), static_cast<CUIItem*>(combo->m_lineEdit.Get()));

    combo->SetReadOnly(true);
    EXPECT_FALSE(combo->HasChild(Ptr<CUIItem>(combo->m_combo)));
    EXPECT_TRUE(combo->m_lineEdit->m_readOnly);
    EXPECT_FALSE(combo->m_combo->m_readOnly) << "the combo's own flag is left alone";

    combo->SetReadOnly(false);
    ASSERT_TRUE(combo->HasChild(Ptr<CUIItem>(combo->m_combo)));
    EXPECT_FALSE(combo->m_lineEdit->m_readOnly);
    Frame(*combo);
    EXPECT_GT(combo->m_combo->m_renderPosition.x, combo->m_lineEdit->m_renderPosition.x);
    const auto* cell = combo->m_childExtraInfo.Find(Ptr<CUIItem>(combo->m_combo));
    ASSERT_NE(cell, nullptr);
    EXPECT_FALSE(combo->m_columnExpand[cell->second.m_column]) << "its column does not grow";

    combo->SetReadOnly(true);
    combo->Destroy();
    EXPECT_TRUE(combo->m_destroyed);
}

TEST_F(UIControlEditCombo, ACommittedValueIsRecordedInTheNamedHistory)
{
    History().ForceSet(String("old"));
    Ptr<CUIControlEditCombo> combo(new CUIControlEditCombo(UniString(), History().GetName()));
    EXPECT_EQ(Entries(*combo->m_combo), std::vector<std::string>{"old"});
    EXPECT_EQ(HistoryText(), "old") << "an empty initial text records nothing";

    combo->RawSetString(UniString(L"maps\\a.dds"));
    combo->ValueChanged();
    EXPECT_EQ(HistoryText(), "maps\\a.dds,old");
    EXPECT_EQ(Entries(*combo->m_combo), (std::vector<std::string>{"maps\\a.dds", "old"}));
    EXPECT_EQ(combo->m_combo->GetAsString(), UniString(L"maps\\a.dds"));
    EXPECT_EQ(combo->m_lineEdit->GetAsString(), UniString(L"maps\\a.dds"));

    Ptr<CUIControlEditCombo> named(new CUIControlEditCombo(UniString(L"first"), History().GetName()));
    EXPECT_EQ(HistoryText(), "first,maps\\a.dds,old") << "a non-empty initial text is recorded";

    Ptr<CUIControlEditCombo> none(new CUIControlEditCombo(UniString(L"solo"), String("no_such_history")));
    EXPECT_EQ(Entries(*none->m_combo), std::vector<std::string>{}) << "a combo of the initial text alone";
    EXPECT_EQ(none->m_combo->GetAsString(), UniString(L"solo"));
    combo->Destroy();
    named->Destroy();
    none->Destroy();
}
} // namespace
