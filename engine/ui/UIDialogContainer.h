#pragma once
// CUIDialogContainer: the general modal dialog. A window, without minimise
// or close box and not resizable (no title bar for an empty caption), that
// shows one item of the caller's above a row of up to three answer buttons
// (skin style "button_heavy"), a separator row between them when the skin
// has the style "dialog_separator". A lone answer sits centred between two
// growing fillers; two or three sit side by side, the lowest slot focused.
// In a dialog with exactly the answers 0 and 1, Escape (or the pad's back
// key) answers 1. Answering (a button, ClickButton, that key) closes the
// count, tells the observer OnDialogAnswer(id, slot) and queues the dialog
// for the next PerformDestroy, whose Destroy gives the global focus back to
// the refocus item and forgets the observer.
//
// Ownership: the forms manager holds the window until Destroy; the observer
// is not owned and may be null. Create is called once, right after the
// constructor.
// Thread-safety: main thread only.

#include "core/base/Ptr.h"
#include "core/base/UniString.h"
#include "engine/ui/UIControlButton.h"
#include "engine/ui/UIDialog.h"
#include "engine/ui/UIItemObserver.h"
#include "engine/ui/UIWindow.h"

class CUIControlLabel;
class CUIWindowSkin;

class CUIDialogContainer : public CUIDialog, public CUIWindow, public CUIItemObserver
{
public:
    static constexpr int AnswerSlots = 3;
    static constexpr int KeyEscape = 27;
    static constexpr int KeyPadBack = 183;

    // The empty modal window; a null skin keeps the forms manager's.
    CUIDialogContainer(Ptr<CUIItem> refocusItem, const UniString& caption, CUIDialogObserver* observer,
                       Ptr<CUIWindowSkin> skin);

    // The window's tear-down, then the refocus item, the buttons and the
    // observer are let go.
    void Destroy() override;
    const char* GetClassName() const override { return "CUIDialogContainer"; }
    bool OnKeyEvent(int key, bool down) override;
    // The window's keys, Escape and the pad's back key.
    bool KeyUsable(int key) override;
    // A press of an answer button answers with its slot.
    void OnControlValueChanged(Ptr<CUIControl> control) override;

    // The column of the content, the separator and the button row; all
    // answers empty give the content alone.
    void Create(Ptr<CUIItem> content, bool fixedButtonRow, const UniString& answer0, const UniString& answer1,
                const UniString& answer2, Ptr<CUIItem> extraItem);
    // Answers as if that slot's button were pressed, with or without a
    // button there; an index above the last slot is ignored.
    void ClickButton(int index);

    // A text label without image limit or tint: the fillers, the separator,
    // a question's message.
    static Ptr<CUIControlLabel> PlainLabel(const UniString& text);

    Ptr<CUIItem> m_refocusItem;
    CUIDialogObserver* m_dialogObserver; // not owned; may be null
    Ptr<CUIControlButton> m_buttons[AnswerSlots];
    UniString m_answers[AnswerSlots];

private:
    // Close the count, tell the observer, queue the destruction.
    void Answer(int index);
    Ptr<CUIControlButton> MakeButton(const UniString& caption);
};
