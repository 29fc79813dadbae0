// The file chooser: the form of the dialog its browse button opens, the
// buttons' states, the root-relative display, the values that the dialog,
// the clear button and the history combo bring, the row while read-only and
// back, and the read-only path field without a history.
#include "engine/console/CVar.h"
#include "engine/editor/UIControlEditCombo.h"
#include "engine/editor/UIControlFileChooser.h"
#include "engine/editor/UIDialogFile.h"
#include "engine/ui/UIControlLineEdit.h"
#include "engine/ui/UIFormsManager.h"
#include "tests/engine/editor/UICompositeTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

extern CVar VEditorMaterialsTextureLast;

namespace
{
using UIControlFileChooser = UICompositeFixture;
const char* const DataRoot = "\\game\\data";
const char* const PrefsRoot = "\\game\\prefs";

// The property grid's chooser: one root, the history, locked and hidden,
// the clear button.
Ptr<CUIControlFileChooser> GridChooser(bool openButton = false)
{
    return Ptr<CUIControlFileChooser>(new CUIControlFileChooser(VEditorMaterialsTextureLast.GetName(), String(DataRoot),
                                                                true, true, StringStar, false, true, openButton));
}

Ptr<CUIControlFileChooser> TwoRootsChooser()
{
    TDynArray<String> roots;
    roots.PushBack(String(DataRoot));
    roots.PushBack(String(PrefsRoot));
    return Ptr<CUIControlFileChooser>(
        new CUIControlFileChooser(VEditorMaterialsTextureLast.GetName(), roots, true, StringStar, true, true, false));
}

// The file dialog the forms manager holds, or null.
Ptr<CUIDialogFile> OpenDialog()
{
    for (const Ptr<CUIWindow>& window : GUIFormsManager.m_windows)
        if (CUIDialogFile* dialog = dynamic_cast<CUIDialogFile*>(window.Get()); dialog && !dialog->m_destroyed)
            return Ptr<CUIDialogFile>(dialog);
    return Ptr<CUIDialogFile>();
}

void Press(CUIControlFileChooser& chooser, const Ptr<CUIControlButton>& button)
{
    chooser.OnControlValueChanged(Ptr<CUIControl>(button));
}

std::string Shown(CUIControlFileChooser& chooser) { return chooser.m_pathField->GetAsSimpleString().c_str(); }

TEST_F(UIControlFileChooser, OneRootOpensTheHistoryFormAndSeveralTheRootList)
{
    VEditorMaterialsTextureLast.ForceSet(String("a.dds"));
    Ptr<CUIControlFileChooser> one = GridChooser();
    one->RawSetString(UniString(L"maps\\x.dds"));
    Press(*one, one->m_browseButton);
    Ptr<CUIDialogFile> dialog = OpenDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->m_historyVarName, VEditorMaterialsTextureLast.GetName());
    EXPECT_TRUE(dialog->m_historyCombo);
    EXPECT_TRUE(dialog->m_lockDirectories);
    EXPECT_STREQ(dialog->m_lockedRoot.c_str(), "\\game\\data\\");
    EXPECT_STREQ(dialog->m_currentDirectory.c_str(), "\\game\\data\\maps\\") << "the value as its default path";
    EXPECT_FALSE(dialog->m_nameEdit) << "the grid allows no new name";
    EXPECT_EQ(dialog->m_observer, static_cast<CUIDialogObserver*>(one.Get()));
    dialog->Destroy();
    dialog = nullptr;

    Ptr<CUIControlFileChooser> two = TwoRootsChooser();
    Press(*two, two->m_browseButton);
    dialog = OpenDialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->m_historyVarName.IsEmpty());
    EXPECT_EQ(dialog->m_roots.Count(), 2u);
    EXPECT_TRUE(dialog->m_rootsCombo);
    EXPECT_TRUE(dialog->m_nameEdit);
    dialog->Destroy();
    one->Destroy();
    two->Destroy();
}

TEST_F(UIControlFileChooser, TheDialogsAnswerAndTheClearButtonSetTheValue)
{
    Ptr<CUIControlFileChooser> chooser = GridChooser();
    String bound("old.dds");
    chooser->Bind(&bound);
    chooser->SetObserver(&m_counter);
    chooser->OnDialogFileSelected(4, String("Maps\\New.dds"));
    EXPECT_STREQ(bound.c_str(), "Maps\\New.dds") << "stored unchanged";
    EXPECT_EQ(m_counter.m_changes, 1);
    Press(*chooser, chooser->m_clearButton);
    EXPECT_TRUE(bound.IsEmpty());
    EXPECT_EQ(m_counter.m_changes, 2);
    Ptr<CUIControlLineEdit> text(new CUIControlLineEdit(UniString(L"typed.dds"), -1));
    chooser->OnDialogValueChanged(0, Ptr<CUIControl>(text));
    EXPECT_STREQ(bound.c_str(), "typed.dds");
    EXPECT_EQ(m_counter.m_changes, 3);
    chooser->Destroy();
}

TEST_F(UIControlFileChooser, TheClearAndOpenButtonsAreReadOnlyWhileTheValueIsEmpty)
{
    Ptr<CUIControlFileChooser> chooser = GridChooser(true);
    Frame(*chooser);
    EXPECT_TRUE(chooser->m_clearButton->m_readOnly);
    EXPECT_TRUE(chooser->m_openButton->m_readOnly);
    EXPECT_FALSE(chooser->m_browseButton->m_readOnly);
    chooser->RawSetString(UniString(L"a.dds"));
    Frame(*chooser);
    EXPECT_FALSE(chooser->m_clearButton->m_readOnly);
    EXPECT_FALSE(chooser->m_openButton->m_readOnly);
    chooser->Destroy();
}

TEST_F(UIControlFileChooser, TheDisplayRemovesTheFirstRootItHolds)
{
    struct SCase
    {
        bool twoRoots;
        const char* value;
        const char* shown;
    };
    const SCase cases[] = {
        {false, "\\game\\data\\maps\\x.dds", "maps\\x.dds"},
        {false, "\\x\\game\\data\\y\\game\\data\\z.dds", "\\xyz.dds"}, // every occurrence
        {false, "\\GAME\\DataRoot\\x.dds", "\\GAME\\DataRoot\\x.dds"}, // other letter case: in full
        {false, "maps\\x.dds", "maps\\x.dds"},
        {true, "\\game\\prefs\\a.cfg", "a.cfg"},
        {true, "\\game\\data\\x\\game\\prefs\\a.cfg", "x\\game\\prefs\\a.cfg"}, // only the first root found
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.value);
        Ptr<CUIControlFileChooser> chooser = c.twoRoots ? TwoRootsChooser() : GridChooser();
        chooser->m_historyVariable = String(); // the combo's report is another test's
        ExpectShownKeepingTheValue(*chooser, *chooser->m_pathField, c.value, c.shown);
        chooser->Destroy();
    }
    // Without the lock option nothing is removed.
    Ptr<CUIControlFileChooser> unlocked(
        new CUIControlFileChooser(String(DataRoot), false, false, StringStar, false, false, false));
    ExpectShownKeepingTheValue(*unlocked, *unlocked->m_pathField, "\\game\\data\\x.dds", "\\game\\data\\x.dds");
    unlocked->Destroy();
}

TEST_F(UIControlFileChooser, AValueSetFromOutsideComesBackRootRelativeThroughTheHistory)
{
    VEditorMaterialsTextureLast.ForceSet(String("old.dds"));
    Ptr<CUIControlFileChooser> chooser = GridChooser();
    String bound;
    chooser->Bind(&bound);
    chooser->SetObserver(&m_counter);
    chooser->OnDialogFileSelected(-1, String("\\game\\data\\maps\\x.dds"));
    EXPECT_EQ(m_counter.m_changes, 1);
    EXPECT_STREQ(bound.c_str(), "\\game\\data\\maps\\x.dds");
    Frame(*chooser);
    EXPECT_EQ(Shown(*chooser), "maps\\x.dds");
    EXPECT_EQ(m_counter.m_changes, 2) << "the combo's report is a second change";
    EXPECT_STREQ(bound.c_str(), "maps\\x.dds");
    EXPECT_STREQ(VEditorMaterialsTextureLast.GetValue().c_str(), "maps\\x.dds,old.dds");
    Frame(*chooser);
    EXPECT_EQ(m_counter.m_changes, 2) << "nothing more once they agree";

    // A pick from the history combo.
    auto* combo = dynamic_cast<CUIControlComboBox*>(chooser->m_pathField.Get());
    ASSERT_NE(combo, nullptr);
    combo->SetValue(UniString(L"old.dds"));
    EXPECT_STREQ(bound.c_str(), "old.dds");
    EXPECT_EQ(m_counter.m_changes, 3);
    EXPECT_STREQ(VEditorMaterialsTextureLast.GetValue().c_str(), "old.dds,maps\\x.dds");
    chooser->Destroy();
}

TEST_F(UIControlFileChooser, ReadOnlyAndBackReturnsBrowseAndClearAtTheRowsEnd)
{
    Ptr<CUIControlFileChooser> chooser = GridChooser(true);
    const auto cell = [&](const Ptr<CUIControlButton>& button)
    { return chooser->m_childExtraInfo.Find(Ptr<CUIItem>(button)); };
    EXPECT_EQ(cell(chooser->m_clearButton)->second.m_align, CUIContainerGrid::NormaliseAlign(EUA_Middle));
    chooser->SetReadOnly(true);
    EXPECT_FALSE(chooser->HasChild(Ptr<CUIItem>(chooser->m_browseButton)));
    EXPECT_FALSE(chooser->HasChild(Ptr<CUIItem>(chooser->m_clearButton)));
    EXPECT_TRUE(chooser->HasChild(Ptr<CUIItem>(chooser->m_openButton)));
    EXPECT_TRUE(chooser->m_pathField->m_readOnly);

    chooser->SetReadOnly(false);
    EXPECT_FALSE(chooser->m_pathField->m_readOnly) << "the history combo is writable";
    const int open = cell(chooser->m_openButton)->second.m_column;
    ASSERT_NE(cell(chooser->m_browseButton), nullptr);
    ASSERT_NE(cell(chooser->m_clearButton), nullptr);
    const auto& browse = cell(chooser->m_browseButton)->second;
    const auto& clear = cell(chooser->m_clearButton)->second;
    EXPECT_GT(browse.m_column, open);
    EXPECT_GT(clear.m_column, browse.m_column);
    EXPECT_EQ(browse.m_align, CUIContainerGrid::NormaliseAlign(-1));
    EXPECT_EQ(clear.m_align, CUIContainerGrid::NormaliseAlign(-1)) << "the centring is not given back";
    EXPECT_FALSE(chooser->m_columnExpand[browse.m_column]);
    EXPECT_FALSE(chooser->m_columnExpand[clear.m_column]);

    chooser->SetReadOnly(true);
    chooser->Destroy();
    EXPECT_TRUE(chooser->m_destroyed);
}

TEST_F(UIControlFileChooser, WithoutAHistoryThePathFieldStaysReadOnly)
{
    Ptr<CUIControlFileChooser> chooser(
        new CUIControlFileChooser(String(DataRoot), true, true, StringStar, false, true, false));
    ExpectAReadOnlyPlainField(*chooser, chooser->m_pathField);

    Ptr<CUIControlFileChooser> missing(new CUIControlFileChooser(String("no_such_history"), String(DataRoot), true,
                                                                 true, StringStar, false, true, false));
    EXPECT_NE(dynamic_cast<CUIControlLineEdit*>(missing->m_pathField.Get()), nullptr) << "a missing variable";
    EXPECT_STREQ(missing->m_historyVariable.c_str(), "no_such_history");
    chooser->Destroy();
    missing->Destroy();
}
} // namespace
