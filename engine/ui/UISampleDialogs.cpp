// The sample dialogs of "ui_sample dialog <kind> [id]": one dialog of each
// kind with fixed arguments, whose answers are logged for the game-run
// tests.
#include "engine/ui/UISample.h"

#include "core/log/Log.h"
#include "engine/ui/UIControlLabel.h"
#include "engine/ui/UIDialogContainer.h"
#include "engine/ui/UIDialogQuestion.h"
#include "engine/ui/UIWindowSkin.h"

namespace
{
// A long message whose author broke it into paragraphs.
const wchar_t* const SampleQuestion =
    L"This is the sample question of the user interface. Its text is longer than one line of the dialog may be, "
    L"so the dialog breaks it into lines that fit the screen.\n"
    L"The author's own line breaks are kept while the text fits.\n\n"
    L"Answer with Yes or No; Escape answers No.";

// Logs every answer.
class CUISampleDialogObserver final : public CUIDialogObserver
{
public:
    void OnDialogAnswer(int dialogId, int answer) override
    {
        // Both numbers are logged as they arrive; the answer is not turned back into a button
        // caption.
        GLogSystem.PrintF(nullptr, LOG_INFO, "UI sample: dialog %d answer %d\n", dialogId, answer);
    }
};
// One object can serve all the sample dialogs because it keeps no state. They receive its address,
// and as a global it outlives the call that opens them, which a local observer would not.
CUISampleDialogObserver GUISampleDialogObserver;

} // namespace

// A known kind assigns opened through one CUIDialogs call and then joins the others where the id
// is set; an unknown kind leaves early, with nothing opened. The id is not checked for duplicates,
// so two dialogs opened with the same id log lines that cannot be told apart.
bool OpenUISampleDialog(const String& kind, int dialogId)
{
    Ptr<CUIDialogContainer> opened;
    if (kind == String("question"))
        opened = CUIDialogs::Question(Ptr<CUIItem>(), UniString(L"Sample question"), UniString(SampleQuestion),
                                      UniString(L"Yes"), UniString(L"No"), &GUISampleDialogObserver,
                                      Ptr<CUIWindowSkin>(), Ptr<CUIItem>());
    else if (kind == String("question1"))
        opened = CUIDialogs::Question(Ptr<CUIItem>(), UniString(L"Sample note"),
                                      UniString(L"The sample note has one answer."), UniString(L"Ok"),
                                      &GUISampleDialogObserver, Ptr<CUIWindowSkin>(), Ptr<CUIItem>());
    else if (kind == String("question3"))
        opened = CUIDialogs::Question(Ptr<CUIItem>(), UniString(L"Sample changes"),
                                      UniString(L"The sample has unsaved changes."), UniString(L"Save"),
                                      UniString(L"Discard"), UniString(L"Cancel"), &GUISampleDialogObserver,
                                      Ptr<CUIWindowSkin>(), Ptr<CUIItem>());
    else if (kind == String("container"))
    {
        // The label is built first because it is passed in as the dialog's content.
        Ptr<CUIControlLabel> label =
            CUIDialogContainer::PlainLabel(UniString(L"The sample container shows this label."));
        opened = CUIDialogs::Container(Ptr<CUIItem>(), UniString(L"Sample container"), Ptr<CUIItem>(label), false,
                                       UniString(L"Ok"), UniString(L"Cancel"), UniString(), &GUISampleDialogObserver,
                                       Ptr<CUIWindowSkin>(), Ptr<CUIItem>());
    }
    else
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "UI sample: no dialog '%s'\n", kind.c_str());
        return false;
    }
    // A new kind must assign opened before it gets here. The factories do not take the id, so it
    // is not yet set while they build the dialog.
    opened->m_dialogId = dialogId;
    return true;
}
