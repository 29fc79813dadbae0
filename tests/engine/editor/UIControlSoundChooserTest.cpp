// The sound chooser: the dialog its browse button opens (the field's text,
// no "Clear", the kind of list), the values the dialog and the clear button
// bring, the initial name in the history, the read-only name field without
// one, the row while read-only and back, and the focus after the dialog.
#include "engine/console/CVar.h"
#include "engine/editor/UIControlEditCombo.h"
#include "engine/editor/UIControlSoundChooser.h"
#include "engine/editor/UIDialogChooseSound.h"
#include "engine/ui/UIControlLineEdit.h"
#include "engine/ui/UIFormsManager.h"
#include "engine/ui/UIWindow.h"
#include "tests/engine/editor/UICompositeTestSupport.h"

#include <gtest/gtest.h>

// Builds sound choosers and drives them without a mouse, by handing one of their own buttons to
// OnControlValueChanged as the control that changed. A dialog opened this way is looked up among
// the windows of GUIFormsManager, while the dialog's answer is given by calling
// OnDialogSoundSelected directly. This console variable serves as the history, which a chooser
// finds by the variable's name. It is global and outlives a test, so the test that uses it sets
// its text first.
extern CVar VEditorMaterialsTextureLast;

namespace
{
using UIControlSoundChooser = UICompositeFixture;

// Takes the first sound dialog not yet destroyed, so a dialog closed in an earlier round is passed
// over even if it is still listed. The result is an empty pointer when there is none, which the
// caller must check.
Ptr<CUIDialogChooseSound> OpenSoundDialog()
{
    for (const Ptr<CUIWindow>& window : GUIFormsManager.m_windows)
        if (auto* dialog = dynamic_cast<CUIDialogChooseSound*>(window.Get()); dialog && !dialog->m_destroyed)
            return Ptr<CUIDialogChooseSound>(dialog);
    return Ptr<CUIDialogChooseSound>();
}

// The chooser tells its buttons apart by the control it is handed, so passing the button itself is
// enough to run its action.
void PressSound(CUIControlSoundChooser& chooser, const Ptr<CUIControlButton>& button)
{
    chooser.OnControlValueChanged(Ptr<CUIControl>(button));
}

TEST_F(UIControlSoundChooser, BrowseOpensTheDialogOfItsKindAndTheFocusComesBack)
{
    for (EUIChooseSoundType type : {CHOOSE_SOUND_EVENT, CHOOSE_SOUND_REVERB})
    {
        SCOPED_TRACE(type);
        // The chooser needs a real window around it: that window becomes the parent of the dialog
        // and gets the focus back.
        Ptr<CUIWindow> window(new CUIWindow(Ptr<CUIContainer>(new CUIContainerOrder), UniString(L"Editor")));
        window->SetVisible(true);
        Ptr<CUIControlSoundChooser> chooser(new CUIControlSoundChooser(type, String("gui/gui/x"), String()));
        auto* column = dynamic_cast<CUIContainerOrder*>(window->m_container.Get());
        column->Add(Ptr<CUIItem>(static_cast<CUIContainer*>(chooser.Get())), UniString(), -1, false);
        PressSound(*chooser, chooser->m_browseButton);
        Ptr<CUIDialogChooseSound> dialog = OpenSoundDialog();
        ASSERT_TRUE(dialog);
        EXPECT_FALSE(dialog->m_clearButton);
        EXPECT_EQ(dialog->m_caption, UniString(type == CHOOSE_SOUND_EVENT ? L"Choose sound" : L"Choose reverb"));
        EXPECT_EQ(dialog->m_observer, static_cast<CUIDialogObserver*>(chooser.Get()));
        EXPECT_EQ(dialog->m_parent, window);
        // The window must have lost the focus to the dialog first, or the check after Destroy
        // would prove nothing.
        EXPECT_FALSE(window->m_hasFocus);
        dialog->Destroy();
        EXPECT_TRUE(window->m_hasFocus) << "back in the chooser's window";
        window->Destroy();
    }
}

// The name belongs to no known sound and is still stored as it is. The change counter runs on
// through the test: one for the selection, two after the clearing.
TEST_F(UIControlSoundChooser, TheDialogsNameIsStoredUncheckedAndClearEmptiesIt)
{
    Ptr<CUIControlSoundChooser> chooser(new CUIControlSoundChooser(CHOOSE_SOUND_EVENT, String(), String()));
    String bound;
    chooser->Bind(&bound);
    chooser->SetObserver(&m_counter);
    // The clear button's state and the field's text are checked after a frame, here and after the
    // selection. The button is read-only while the value is empty and usable once there is a name.
    Frame(*chooser);
    EXPECT_TRUE(chooser->m_clearButton->m_readOnly);
    chooser->OnDialogSoundSelected(0, String("no/such/event"));
    EXPECT_STREQ(bound.c_str(), "no/such/event");
    EXPECT_EQ(m_counter.m_changes, 1);
    Frame(*chooser);
    EXPECT_FALSE(chooser->m_clearButton->m_readOnly);
    EXPECT_STREQ(chooser->m_nameField->GetAsSimpleString().c_str(), "no/such/event");
    PressSound(*chooser, chooser->m_clearButton);
    EXPECT_TRUE(bound.IsEmpty());
    EXPECT_EQ(m_counter.m_changes, 2);
    chooser->Destroy();
}

// The history decides the kind of name field: an edit combo with one, a plain line edit without.
// The initial name goes in front of the older entries, so "old" becomes "a/b,old".
TEST_F(UIControlSoundChooser, WithAHistoryTheNameIsRecordedWithoutTheFieldIsReadOnly)
{
    VEditorMaterialsTextureLast.ForceSet(String("old"));
    Ptr<CUIControlSoundChooser> chooser(
        new CUIControlSoundChooser(CHOOSE_SOUND_EVENT, String("a/b"), VEditorMaterialsTextureLast.GetName()));
    EXPECT_NE(dynamic_cast<CUIControlEditCombo*>(chooser->m_nameField.Get()), nullptr);
    EXPECT_STREQ(VEditorMaterialsTextureLast.GetValue().c_str(), "a/b,old");
    chooser->Destroy();

    Ptr<CUIControlSoundChooser> plain(new CUIControlSoundChooser(CHOOSE_SOUND_EVENT, String("a/b"), String()));
    ASSERT_NE(dynamic_cast<CUIControlLineEdit*>(plain->m_nameField.Get()), nullptr);
    EXPECT_TRUE(plain->m_nameField->m_readOnly);
    // Leaving the read-only state must not make the field writable when there is no history, so
    // the flag is switched on and off and then checked.
    plain->SetReadOnly(true);
    plain->SetReadOnly(false);
    EXPECT_TRUE(plain->m_nameField->m_readOnly);
    plain->SetObserver(&m_counter);
    plain->OnControlValueChanged(plain->m_nameField);
    EXPECT_EQ(m_counter.m_changes, 0) << "the field's changes are ignored";

    // Looks up a button's entry in the row. Both entries are read before the next SetReadOnly,
    // which takes the clear button out.
    const auto cell = [&](const Ptr<CUIControlButton>& button)
    { return plain->m_childExtraInfo.Find(Ptr<CUIItem>(button)); };
    const auto& browse = cell(plain->m_browseButton)->second;
    const auto& clear = cell(plain->m_clearButton)->second;
    // The switch above took the buttons out and put them back, browse first and clear after it, so
    // their order in the row is kept.
    EXPECT_GT(clear.m_column, browse.m_column);
    EXPECT_EQ(clear.m_align, CUIContainerGrid::NormaliseAlign(-1)) << "the centring is not given back";
    plain->SetReadOnly(true);
    EXPECT_FALSE(plain->HasChild(Ptr<CUIItem>(plain->m_clearButton)));
    plain->Destroy();
}
} // namespace
