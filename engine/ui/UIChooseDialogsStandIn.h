#pragma once
// Stand-in for the colour dialog of the editor dialogs, under the real
// opener CUIDialogs::ChooseColor: it keeps its arguments in
// GLastChooseDialog (the observer among them, for a caller to answer as the
// dialog would), opens no window and answers null.
//
// Thread-safety: main thread only, like the dialogs.

#include "core/base/Ptr.h"
#include "core/base/UniString.h"
#include "engine/ui/ColorHDR.h"
#include "engine/ui/UIDialog.h"
#include "engine/ui/UIWindow.h"
#include "engine/ui/UIWindowSkin.h"

struct SChooseDialogCall
{
    enum EKind
    {
        None,
        Color,
    };
    EKind m_kind = None;
    Ptr<CUIWindow> m_parent;
    UniString m_caption;
    ColorHDR m_colour;
    bool m_alphaRow = false;
    bool m_intensityRow = false;
    CUIDialogObserver* m_observer = nullptr;
};

// The arguments of the last opener called; a caller resets it at will.
extern SChooseDialogCall GLastChooseDialog;
