#pragma once
// Stand-in for the colour dialog and the value dialog for a number of the
// editor dialogs, under the real openers CUIDialogs::ChooseColor and
// CUIDialogs::ChooseValue: each keeps its arguments in GLastChooseDialog
// (the observer among them, for a caller to answer as the dialog would),
// opens no window and answers null.
//
// Thread-safety: main thread only, like the dialogs.

#include "core/base/Ptr.h"
#include "core/base/UniString.h"
#include "engine/ui/ColorHDR.h"
#include "engine/ui/EditorControlsStandIn.h" // the value dialog the opener answers
#include "engine/ui/UIDialog.h"
#include "engine/ui/UIWindow.h"
#include "engine/ui/UIWindowSkin.h"

struct SChooseDialogCall
{
    enum EKind
    {
        None,
        Color,
        Value,
    };
    EKind m_kind = None;
    Ptr<CUIWindow> m_parent;
    UniString m_caption;
    UniString m_label;
    ColorHDR m_colour;
    bool m_alphaRow = false;
    bool m_intensityRow = false;
    int m_type = -1;
    float m_value = 0.0f, m_minimum = 0.0f, m_maximum = 0.0f;
    CUIDialogObserver* m_observer = nullptr;
    Ptr<CUIWindowSkin> m_skin;
};

// The arguments of the last opener called; a caller resets it at will.
extern SChooseDialogCall GLastChooseDialog;
