#pragma once
// CUIDialogChooseSound: the modal dialog in which the user picks one sound
// event or one reverb preset by name. Every name the sound engine lists is
// shown as a tree, one level per "/" separated part, sorted by caption;
// every row, folders included, maps to its full path. Ok is usable only on
// a row whose path is a listed name and reports it as
// OnDialogSoundSelected; the optional "Clear" reports the empty name;
// Cancel reports OnDialogCancel. The window is 300 by 500 with a title bar
// but no minimise or close box, and reports "CUIWindow" as its class.
//
// The names come from outside (the event projects): empty parts, the empty
// name, duplicates and deep nesting all build a tree (empty parts give rows
// with empty captions; a name listed twice gives one row).
//
// Ownership: the forms manager holds the window until Destroy, which leaves
// the dialog count and gives the focus back to the parent window unless
// that is being destroyed too. The observer is not owned and may be null.
// Thread-safety: main thread only.

#include "core/base/DynArray.h"
#include "core/base/Map.h"
#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "engine/ui/UIContainerTree.h"
#include "engine/ui/UIControlButton.h"
#include "engine/ui/UIDialog.h"
#include "engine/ui/UIItemObserver.h"
#include "engine/ui/UIWindow.h"

class CUIDialogChooseSound : public CUIDialog, public CUIWindow, public CUIItemObserver, public CUIContainerTreeObserver
{
public:
    using EChooseType = EUIChooseSoundType;

    CUIDialogChooseSound(Ptr<CUIWindow> parent, EChooseType type, String selected, bool allowClear,
                         CUIDialogObserver* observer);

    // The window's tear-down, the dialog count left, the focus back to the
    // parent, then the tree, buttons and parent let go.
    void Destroy() override;

    // Called with the chosen name just before the observer hears it.
    virtual void OnValueSet(String) {}
    // The buttons answer.
    void OnControlValueChanged(Ptr<CUIControl> control) override;
    // Ok usable exactly when the active row's path is a listed name.
    void OnTreeActiveChanged(Ptr<CUIContainerTree>, int) override;

    // --- Fields, in declaration order ---
    Ptr<CUIWindow> m_parent; // gets the focus back at Destroy
    Ptr<CUIContainerTree> m_tree;
    TDynArray<String> m_names; // as the sound engine listed them
    TMap<int, String> m_indexToName;
    TMap<String, int> m_nameToIndex;
    Ptr<CUIControlButton> m_okButton;
    Ptr<CUIControlButton> m_clearButton; // null unless clearing was asked for
    Ptr<CUIControlButton> m_cancelButton;
    CUIDialogObserver* m_observer; // not owned; may be null

private:
    // The name of the active row, entered empty when it has none.
    String ActiveName();
    void Answer(const String& name);
};
