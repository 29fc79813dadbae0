// The directory chooser: the history's rewrite at construction, the dialog
// its browse button opens, the root-relative display, the values the
// dialog, the clear button and the history combo bring, the read-only path
// field without a history and the row while read-only and back.
#include "engine/console/CVar.h"
#include "engine/editor/UIControlDirectoryChooser.h"
#include "engine/editor/UIControlEditCombo.h"
#include "engine/editor/UIDialogFile.h"
#include "engine/ui/UIControlLineEdit.h"
#include "engine/ui/UIFormsManager.h"
#include "tests/engine/editor/UICompositeTestSupport.h"

#include <gtest/gtest.h>

#include <string>

extern CVar VEditorMaterialsTextureLast;

namespace
{
using UIControlDirectoryChooser = UICompositeFixture;
const char* const DirectoryRoot = "\\game\\data";

Ptr<CUIControlDirectoryChooser> DirectoryHistoryChooser(bool lock = true)
{
    return Ptr<CUIControlDirectoryChooser>(
        new CUIControlDirectoryChooser(VEditorMaterialsTextureLast.GetName(), String(DirectoryRoot), lock, true, true));
}

Ptr<CUIControlDirectoryChooser> PlainDirectoryChooser()
{
    return Ptr<CUIControlDirectoryChooser>(
        new CUIControlDirectoryChooser(String(), String(DirectoryRoot), true, true, true));
}

void PressDirectory(CUIControlDirectoryChooser& chooser, const Ptr<CUIControlButton>& button)
{
    chooser.OnControlValueChanged(Ptr<CUIControl>(button));
}

std::string ShownDirectory(CUIControlDirectoryChooser& chooser)
{
    return chooser.m_pathField->GetAsSimpleString().c_str();
}

TEST_F(UIControlDirectoryChooser, TheHistoryIsRewrittenAtConstruction)
{
    struct SCase
    {
        const char* before;
        const char* after;
    };
    const SCase cases[] = {
        {"d1,d2\\,x\"y", "d1\\,d2\\,x\\y"},
        {"a\\,b\\", "a\\,b\\"},   // entries ending in a backslash stay
        {"a\\\\\\\\b", "a\\\\b"}, // doubled backslashes collapse
        {"", ""},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.before);
        VEditorMaterialsTextureLast.ForceSet(String(c.before));
        Ptr<CUIControlDirectoryChooser> chooser = DirectoryHistoryChooser();
        EXPECT_STREQ(VEditorMaterialsTextureLast.GetValue().c_str(), c.after);
        chooser->Destroy();
    }
    PlainDirectoryChooser()->Destroy();
}

TEST_F(UIControlDirectoryChooser, BrowseOpensTheDirectoryDialogAndItsAnswerIsStored)
{
    VEditorMaterialsTextureLast.ForceSet(String("maps\\"));
    Ptr<CUIControlDirectoryChooser> chooser = DirectoryHistoryChooser();
    String bound("maps\\");
    chooser->Bind(&bound);
    chooser->SetObserver(&m_counter);
    EXPECT_STREQ(chooser->m_root.c_str(), "\\game\\data\\");
    PressDirectory(*chooser, chooser->m_browseButton);
    Ptr<CUIDialogFile> dialog;
    for (const Ptr<CUIWindow>& window : GUIFormsManager.m_windows)
        if (auto* found = dynamic_cast<CUIDialogFile*>(window.Get()); found && !found->m_destroyed)
            dialog = Ptr<CUIDialogFile>(found);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->m_type, CUIDialogFile::Directory);
    EXPECT_EQ(dialog->m_historyVarName, VEditorMaterialsTextureLast.GetName());
    EXPECT_TRUE(dialog->m_lockDirectories);
    EXPECT_EQ(dialog->m_observer, static_cast<CUIDialogObserver*>(chooser.Get()));
    dialog->Destroy();

    chooser->OnDialogDirectorySelected(String("\\Other\\Dir\\"));
    EXPECT_STREQ(bound.c_str(), "\\Other\\Dir\\") << "stored unchanged";
    EXPECT_EQ(m_counter.m_changes, 1);
    PressDirectory(*chooser, chooser->m_clearButton);
    EXPECT_TRUE(bound.IsEmpty());
    EXPECT_EQ(m_counter.m_changes, 2);
    chooser->Destroy();
}

TEST_F(UIControlDirectoryChooser, TheDisplayRemovesEveryOccurrenceOfTheRoot)
{
    struct SCase
    {
        bool lock;
        const char* value;
        const char* shown;
    };
    const SCase cases[] = {
        {true, "\\game\\data\\maps\\", "maps\\"},
        {true, "\\x\\game\\data\\y\\game\\data\\z\\", "\\xyz\\"},
        {true, "maps\\", "maps\\"},
        {false, "\\game\\data\\maps\\", "\\game\\data\\maps\\"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.value);
        Ptr<CUIControlDirectoryChooser> chooser(
            new CUIControlDirectoryChooser(String(), String(DirectoryRoot), c.lock, false, false));
        ExpectShownKeepingTheValue(*chooser, *chooser->m_pathField, c.value, c.shown);
        chooser->Destroy();
    }
}

TEST_F(UIControlDirectoryChooser, AValueSetFromOutsideComesBackRootRelativeThroughTheHistory)
{
    VEditorMaterialsTextureLast.ForceSet(String("old\\"));
    Ptr<CUIControlDirectoryChooser> chooser = DirectoryHistoryChooser();
    String bound;
    chooser->Bind(&bound);
    chooser->SetObserver(&m_counter);
    chooser->OnDialogDirectorySelected(String("\\game\\data\\maps\\"));
    EXPECT_EQ(m_counter.m_changes, 1);
    Frame(*chooser);
    EXPECT_EQ(ShownDirectory(*chooser), "maps\\");
    EXPECT_EQ(m_counter.m_changes, 2) << "the combo's report is a second change";
    EXPECT_STREQ(bound.c_str(), "maps\\");
    EXPECT_STREQ(VEditorMaterialsTextureLast.GetValue().c_str(), "maps\\,old\\");
    Frame(*chooser);
    EXPECT_EQ(m_counter.m_changes, 2);
    chooser->Destroy();
}

TEST_F(UIControlDirectoryChooser, WithoutAHistoryThePathFieldStaysReadOnly)
{
    Ptr<CUIControlDirectoryChooser> chooser = PlainDirectoryChooser();
    ExpectAReadOnlyPlainField(*chooser, chooser->m_pathField);
    chooser->Destroy();
}

TEST_F(UIControlDirectoryChooser, AnEmptyHistoryGivesAReadOnlyComboUntilTheReadOnlyFlagChanges)
{
    VEditorMaterialsTextureLast.ForceSet(String());
    Ptr<CUIControlDirectoryChooser> chooser = DirectoryHistoryChooser();
    ASSERT_NE(dynamic_cast<CUIControlComboBox*>(chooser->m_pathField.Get()), nullptr);
    EXPECT_TRUE(chooser->m_pathField->m_readOnly);
    chooser->SetReadOnly(true);
    chooser->SetReadOnly(false);
    EXPECT_FALSE(chooser->m_pathField->m_readOnly);
    chooser->Destroy();
}

TEST_F(UIControlDirectoryChooser, TheClearButtonIsReadOnlyWhileTheValueIsEmpty)
{
    Ptr<CUIControlDirectoryChooser> chooser = PlainDirectoryChooser();
    Frame(*chooser);
    EXPECT_TRUE(chooser->m_clearButton->m_readOnly);
    EXPECT_FALSE(chooser->m_browseButton->m_readOnly);
    chooser->RawSetString(UniString(L"maps\\"));
    Frame(*chooser);
    EXPECT_FALSE(chooser->m_clearButton->m_readOnly);
    chooser->Destroy();
}

TEST_F(UIControlDirectoryChooser, ReadOnlyAndBackReturnsBrowseAndClearAtTheRowsEnd)
{
    Ptr<CUIControlDirectoryChooser> chooser = PlainDirectoryChooser();
    const auto cell = [&](const Ptr<CUIControlButton>& button)
    { return chooser->m_childExtraInfo.Find(Ptr<CUIItem>(button)); };
    EXPECT_EQ(cell(chooser->m_clearButton)->second.m_align, CUIContainerGrid::NormaliseAlign(EUA_Middle));
    chooser->SetReadOnly(true);
    EXPECT_FALSE(chooser->HasChild(Ptr<CUIItem>(chooser->m_browseButton)));
    EXPECT_FALSE(chooser->HasChild(Ptr<CUIItem>(chooser->m_clearButton)));
    chooser->SetReadOnly(false);
    ASSERT_NE(cell(chooser->m_browseButton), nullptr);
    ASSERT_NE(cell(chooser->m_clearButton), nullptr);
    const auto& browse = cell(chooser->m_browseButton)->second;
    const auto& clear = cell(chooser->m_clearButton)->second;
    EXPECT_GT(clear.m_column, browse.m_column);
    EXPECT_EQ(browse.m_align, CUIContainerGrid::NormaliseAlign(-1));
    EXPECT_EQ(clear.m_align, CUIContainerGrid::NormaliseAlign(-1)) << "the centring is not given back";
    EXPECT_FALSE(chooser->m_columnExpand[clear.m_column]);
    chooser->SetReadOnly(true);
    chooser->Destroy();
    EXPECT_TRUE(chooser->m_destroyed);
}
} // namespace
