// The sound choice dialog over projects loaded into the sound engine: the
// tree of "/" parts with every row mapped to its path, Ok only on listed
// names, the preselection, Clear, Cancel and Ok's reports, the window, the
// empty and unknown lists, names from outside that build odd trees, and the
// dialog count and the parent's focus at Destroy.
#include "engine/editor/UIDialogChooseSound.h"
#include "engine/sound/SoundEngine.h"
#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIFormsManager.h"
#include "tests/engine/editor/UICompositeTestSupport.h"
#include "tests/engine/sound/SoundEngineFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace
{
// Every report as "<id> sound '<name>'" or "<id> cancel".
class CSoundReports : public CUIDialogObserver
{
public:
    void OnDialogSoundSelected(int id, String name) override
    {
        m_reports.push_back(std::to_string(id) + " sound '" + name.c_str() + "'");
    }
    void OnDialogCancel(int id) override { m_reports.push_back(std::to_string(id) + " cancel"); }
    std::vector<std::string> m_reports;
};

// Records what reaches the hook.
class CHookedDialog : public CUIDialogChooseSound
{
public:
    using CUIDialogChooseSound::CUIDialogChooseSound;
    void OnValueSet(String name) override { m_values.push_back(name.c_str()); }
    std::vector<std::string> m_values;
};

class UIDialogChooseSound : public UICompositeFixture
{
protected:
    void SetUp() override
    {
        UICompositeFixture::SetUp();
        SoundEventsTesting::SetDriverFacts(&m_facts);
        GSoundEngine = new CSoundEngine;
        ASSERT_TRUE(GSoundEngine->Init());
    }
    void TearDown() override
    {
        CUIItem::PerformDestroy();
        DeleteSoundEngine();
        SoundEventsTesting::SetDriverFacts(nullptr);
        m_files.Remove();
        UICompositeFixture::TearDown();
    }

    // One project holding the events, each given as "project/group.../event"
    // (the groups made as needed), and the reverb presets; loaded.
    void Load(const std::vector<std::string>& events, const std::vector<std::string>& reverbs = {})
    {
        const std::string projectName = events.empty() ? "p" : events[0].substr(0, events[0].find('/'));
        SoundProjectFile::SProject project = SoundWriter::MakeProject(projectName.c_str(), "bank");
        const int sound = static_cast<int>(SoundWriter::AddSound(project, "s.ogg"));
        std::map<std::string, uint32_t> groups;
        for (const std::string& event : events)
        {
            size_t from = event.find('/') + 1;
            int32_t parent = -1;
            for (size_t slash = event.find('/', from); slash != std::string::npos; slash = event.find('/', from))
            {
                const std::string path = event.substr(0, slash);
                if (!groups.count(path))
                    groups[path] = SoundWriter::AddGroup(project, event.substr(from, slash - from).c_str(), parent);
                parent = static_cast<int32_t>(groups[path]);
                from = slash + 1;
            }
            SoundWriter::AddEvent(project, event.substr(from).c_str(), static_cast<uint32_t>(parent), 0, sound);
        }
        for (const std::string& reverb : reverbs)
            project.m_reverbs.push_back({reverb.c_str(), FMOD::ReverbProperties{}});
        m_files.InstallProject(project, {SoundWriter::Silence(64)}, "test.fev");
        ASSERT_TRUE(GSoundEngine->LoadBank(String("data/sound/test.fev"), false));
    }

    static Ptr<CHookedDialog> Open(EUIChooseSoundType type, const char* selected, bool allowClear,
                                   CUIDialogObserver* observer)
    {
        Ptr<CHookedDialog> dialog(new CHookedDialog(Ptr<CUIWindow>(), type, String(selected), allowClear, observer));
        dialog->m_dialogId = 6;
        return dialog;
    }
    static void Press(CUIDialogChooseSound& dialog, const Ptr<CUIControlButton>& button)
    {
        dialog.OnControlValueChanged(Ptr<CUIControl>(button));
    }
    static int Row(const CUIDialogChooseSound& dialog, const char* path)
    {
        const auto* found = dialog.m_nameToIndex.Find(String(path));
        return found ? found->second : -1;
    }
    // The rows under parent (-1: the top rows) as "caption" or
    // "caption(children...)", each level in caption order (the tree sorts
    // what it shows).
    static std::string Shape(const CUIContainerTree& tree, int parent = -1)
    {
        const auto& rows = parent == -1 ? tree.m_topRows : tree.GetItemChildren(parent);
        std::vector<std::string> parts;
        for (int row : rows)
        {
            std::string part = tree.GetItemCaption(row).ToString().c_str();
            if (tree.GetItemChildren(row).Count() > 0)
                part += "(" + Shape(tree, row) + ")";
            parts.push_back(part);
        }
        std::sort(parts.begin(), parts.end());
        std::string shape;
        for (const std::string& part : parts)
            shape += (shape.empty() ? "" : ",") + part;
        return shape;
    }

    SoundEventsTesting::SDriverFacts m_facts;
    CSoundTestFiles m_files;
};

TEST_F(UIDialogChooseSound, NamesBecomeATreeOfTheirPartsAndOkTakesOnlyListedNames)
{
    Load({"a/b/y", "a/b/x"});
    CSoundReports reports;
    Ptr<CHookedDialog> dialog = Open(CHOOSE_SOUND_EVENT, "", false, &reports);
    EXPECT_EQ(Shape(*dialog->m_tree), "a(b(x,y))");
    EXPECT_EQ(dialog->m_tree->m_sortColumn, 0);
    EXPECT_EQ(dialog->m_tree->m_sortDirection, 1) << "ascending by caption";
    EXPECT_EQ(dialog->m_tree->m_treeObserver, static_cast<CUIContainerTreeObserver*>(dialog.Get()));
    for (const char* path : {"a", "a/b", "a/b/x", "a/b/y"})
    {
        SCOPED_TRACE(path);
        const int row = Row(*dialog, path);
        ASSERT_NE(row, -1);
        EXPECT_STREQ(dialog->m_indexToName[row].c_str(), path);
    }
    EXPECT_EQ(dialog->m_tree->m_activeRow, -1);
    EXPECT_TRUE(dialog->m_okButton->m_readOnly);
    Press(*dialog, dialog->m_okButton);
    EXPECT_TRUE(reports.m_reports.empty()) << "Ok without an active row does nothing";
    EXPECT_FALSE(dialog->IsDestroyLater());

    dialog->m_tree->SetActive(Row(*dialog, "a/b"), true);
    EXPECT_TRUE(dialog->m_okButton->m_readOnly) << "a folder";
    dialog->m_tree->SetActive(Row(*dialog, "a/b/x"), true);
    EXPECT_FALSE(dialog->m_okButton->m_readOnly);
    Press(*dialog, dialog->m_okButton);
    EXPECT_EQ(reports.m_reports, std::vector<std::string>{"6 sound 'a/b/x'"});
    EXPECT_EQ(dialog->m_values, std::vector<std::string>{"a/b/x"});
    EXPECT_TRUE(dialog->IsDestroyLater());
}

TEST_F(UIDialogChooseSound, APreselectedNameIsActiveAndVisible)
{
    struct SCase
    {
        const char* selected;
        bool active;
        bool okEnabled;
    };
    const SCase cases[] = {
        {"a/b/x", true, true},
        {"a/b", true, false}, // a folder
        {"a/b/z", false, false},
        {"", false, false},
    };
    Load({"a/b/x", "a/b/y"});
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.selected);
        Ptr<CHookedDialog> dialog = Open(CHOOSE_SOUND_EVENT, c.selected, false, nullptr);
        EXPECT_EQ(dialog->m_tree->m_activeRow, c.active ? Row(*dialog, c.selected) : -1);
        if (c.active)
        {
            EXPECT_EQ(dialog->m_tree->m_scrollToRow, dialog->m_tree->m_activeRow) << "scrolled into view";
        }
        EXPECT_EQ(dialog->m_okButton->m_readOnly, !c.okEnabled);
        dialog->Destroy();
    }
}

TEST_F(UIDialogChooseSound, ClearReportsTheEmptyNameAndCancelOnlyTheCancel)
{
    Load({"a/b/x"});
    CSoundReports reports;
    Ptr<CHookedDialog> plain = Open(CHOOSE_SOUND_EVENT, "a/b/x", false, &reports);
    EXPECT_FALSE(plain->m_clearButton);
    auto* column = dynamic_cast<CUIContainerOrder*>(plain->m_container.Get());
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->m_childExtraInfo.Count(), 3u) << "the tree, Ok and Cancel";
    Press(*plain, plain->m_cancelButton);
    EXPECT_EQ(reports.m_reports, std::vector<std::string>{"6 cancel"});
    EXPECT_TRUE(plain->m_values.empty()) << "no OnValueSet";
    EXPECT_TRUE(plain->IsDestroyLater());

    reports.m_reports.clear();
    Ptr<CHookedDialog> clearing = Open(CHOOSE_SOUND_EVENT, "a/b/x", true, &reports);
    ASSERT_TRUE(clearing->m_clearButton);
    EXPECT_EQ(clearing->m_clearButton->GetAsString(), UniString(L"Clear"));
    Press(*clearing, clearing->m_clearButton);
    EXPECT_EQ(reports.m_reports, std::vector<std::string>{"6 sound ''"});
    EXPECT_EQ(clearing->m_values, std::vector<std::string>{""});

    // Without an observer the buttons still close.
    Ptr<CHookedDialog> alone = Open(CHOOSE_SOUND_EVENT, "a/b/x", true, nullptr);
    Press(*alone, alone->m_okButton);
    EXPECT_EQ(alone->m_values, std::vector<std::string>{"a/b/x"});
    EXPECT_TRUE(alone->IsDestroyLater());
}

TEST_F(UIDialogChooseSound, TheWindowAndItsListByKind)
{
    struct SCase
    {
        int type;
        const wchar_t* caption;
        const char* shape;
    };
    const SCase cases[] = {
        {CHOOSE_SOUND_EVENT, L"Choose sound", "p(g(e))"},
        {CHOOSE_SOUND_REVERB, L"Choose reverb", "cave,hall"},
        {2, L"", ""}, // no such list
    };
    Load({"p/g/e"}, {"hall", "cave"});
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.type);
        Ptr<CHookedDialog> dialog = Open(static_cast<EUIChooseSoundType>(c.type), "", false, nullptr);
        EXPECT_EQ(dialog->m_caption, UniString(c.caption));
        EXPECT_EQ(dialog->m_captionMinChars, 20);
        EXPECT_EQ(Shape(*dialog->m_tree), c.shape);
        EXPECT_TRUE(dialog->m_okButton->m_readOnly);
        EXPECT_EQ(dialog->m_fixedWidth, 300.0f);
        EXPECT_EQ(dialog->m_fixedHeight, 500.0f);
        EXPECT_TRUE(dialog->m_modal);
        EXPECT_NE(dialog->m_flags & CUIWindow::WINDOW_CAPTION, 0);
        EXPECT_EQ(dialog->m_flags & (CUIWindow::WINDOW_MINIMIZE_BOX | CUIWindow::WINDOW_CLOSE_BOX), 0);
        EXPECT_STREQ(dialog->GetClassName(), "CUIWindow");
        dialog->Destroy();
    }
}

TEST_F(UIDialogChooseSound, AnEmptyListGivesAnEmptyTree)
{
    Ptr<CHookedDialog> dialog = Open(CHOOSE_SOUND_EVENT, "x", true, nullptr);
    EXPECT_EQ(Shape(*dialog->m_tree), "");
    EXPECT_TRUE(dialog->m_okButton->m_readOnly);
    dialog->Destroy();
}

TEST_F(UIDialogChooseSound, NamesFromOutsideBuildATreeWithoutError)
{
    struct SCase
    {
        std::vector<std::string> reverbs;
        const char* shape;
        const char* pick; // a listed name whose row enables Ok
    };
    const SCase cases[] = {
        {{"a//b"}, "a((b))", "a//b"},
        {{"/x"}, "(x)", "/x"},
        {{"x/"}, "x()", "x/"},
        {{""}, "", ""},
        {{"d", "d"}, "d", "d"}, // listed twice: one row
        {{"1/2/3/4/5/6/7/8/9/10/11/12"}, "1(2(3(4(5(6(7(8(9(10(11(12)))))))))))", "1/2/3/4/5/6/7/8/9/10/11/12"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.shape);
        DeleteSoundEngine();
        GSoundEngine = new CSoundEngine;
        ASSERT_TRUE(GSoundEngine->Init());
        m_files.Remove();
        Load({"p/g/e"}, c.reverbs);
        Ptr<CHookedDialog> dialog = Open(CHOOSE_SOUND_REVERB, c.pick, false, nullptr);
        EXPECT_EQ(Shape(*dialog->m_tree), c.shape);
        for (const auto& [path, row] : dialog->m_nameToIndex)
            EXPECT_STREQ(dialog->m_indexToName[row].c_str(), path.c_str());
        if (*c.pick)
        {
            EXPECT_FALSE(dialog->m_okButton->m_readOnly);
        }
        dialog->Destroy();
    }
}

TEST_F(UIDialogChooseSound, DestroyLeavesTheCountAndRefocusesOnlyALiveParent)
{
    const int before = CUIDialogs::m_dialogsActive;
    Ptr<CHookedDialog> dialog = Open(CHOOSE_SOUND_EVENT, "", false, nullptr);
    EXPECT_EQ(CUIDialogs::m_dialogsActive, before + 1);
    Press(*dialog, dialog->m_cancelButton);
    CUIItem::PerformDestroy();
    EXPECT_EQ(CUIDialogs::m_dialogsActive, before) << "the caller still holds the Ptr";
    dialog = nullptr;
    EXPECT_EQ(CUIDialogs::m_dialogsActive, before) << "left once";

    // A parent in the middle of its own tear-down (flagged, its content
    // still there) is not focused again.
    for (bool parentDestroyed : {false, true})
    {
        SCOPED_TRACE(parentDestroyed);
        Ptr<CUIWindow> parent(new CUIWindow(Ptr<CUIContainer>(new CUIContainerOrder), UniString(L"Parent")));
        parent->SetVisible(true);
        Ptr<CUIDialogChooseSound> opened =
            CUIDialogs::ChooseSound(parent, CHOOSE_SOUND_EVENT, String(), false, nullptr);
        EXPECT_FALSE(parent->m_hasFocus);
        parent->CUIItem::m_destroyed = parentDestroyed;
        opened->Destroy();
        EXPECT_EQ(parent->m_hasFocus, !parentDestroyed);
        EXPECT_FALSE(opened->m_parent);
        parent->CUIItem::m_destroyed = false;
        parent->Destroy();
    }
}
} // namespace
