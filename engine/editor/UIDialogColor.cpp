// The colour dialog: its window content, its answers, and the opener.
#include "engine/editor/UIDialogColor.h"

#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIForms.h"
#include "engine/ui/UIWindowSkin.h"

namespace
{
// Right-aligned, at the bottom.
constexpr int ColourDialogButtonsAlign = EUA_Right | EUA_Bottom;
} // namespace

CUIDialogColor::CUIDialogColor(Ptr<CUIWindow> parent, const UniString& caption, const ColorHDR& colour, bool alpha,
                               bool hdr, CUIDialogObserver* observer)
    : CUIWindow(caption, -1, -1)
    , m_parent(parent)
    , m_dialogObserver(observer)
    , m_startColor(colour)
{
    m_flags &= ~(WINDOW_MINIMIZE_BOX | WINDOW_CLOSE_BOX);
    Ptr<CUIContainerOrder> column(new CUIContainerOrder(true, -1.0f));
    SetContainer(Ptr<CUIContainer>(column));
    SetModal(true);

    m_picker = new CUIControlColorPicker(alpha, hdr, colour);
    m_picker->SetObserver(this);
    column->Add(Ptr<CUIItem>(m_picker), UniString(), -1, true);
    m_picker->m_focusFrame = 0;

    m_cancelButton = new CUIControlButton(UniString(L"Cancel"), false);
    m_okButton = new CUIControlButton(UniString(L"Ok"), false);
    Ptr<CUIContainerOrder> buttons(new CUIContainerOrder(false, 0.0f));
    buttons->m_columnGap = CUIForms::DefaultSpacing(m_skin);
    buttons->m_rowGap = 0.0f;
    buttons->Add(Ptr<CUIItem>(m_cancelButton), UniString(), -1, true);
    buttons->Add(Ptr<CUIItem>(m_okButton), UniString(), -1, true);
    m_cancelButton->SetObserver(this);
    m_okButton->SetObserver(this);
    column->Add(Ptr<CUIItem>(buttons), UniString(), ColourDialogButtonsAlign, true);
    column->AllowRowExpand(1, false);
}

ColorHDR CUIDialogColor::CurrentColor() const
{
    return m_picker ? ColorHDR(m_picker->Value(), m_picker->m_intensity) : m_startColor;
}

void CUIDialogColor::Destroy()
{
    const Ptr<CUIItem> self(this);
    // Let go first: a line edit of the picker reports the end of an edit
    // when the window's tear-down takes its focus, and a dialog that is gone
    // tells its observer nothing more.
    m_dialogObserver = nullptr;
    DestroyWindow(*this, m_parent);
    m_cancelButton = nullptr;
    m_okButton = nullptr;
    m_picker = nullptr;
}

void CUIDialogColor::OnControlValueChanged(Ptr<CUIControl> control)
{
    if (!control)
        return;
    if (m_okButton && control == Ptr<CUIControl>(m_okButton))
    {
        OnClose();
        if (m_dialogObserver)
            m_dialogObserver->OnDialogColorChanged(m_dialogId, CurrentColor());
        DestroyLater();
    }
    else if (m_cancelButton && control == Ptr<CUIControl>(m_cancelButton))
    {
        OnClose();
        if (m_dialogObserver)
        {
            m_dialogObserver->OnDialogColorChanging(m_dialogId, m_startColor);
            m_dialogObserver->OnDialogColorChanged(m_dialogId, m_startColor);
        }
        DestroyLater();
    }
    else if (m_picker && control == Ptr<CUIControl>(m_picker) && m_dialogObserver)
        m_dialogObserver->OnDialogColorChanging(m_dialogId, CurrentColor());
}

Ptr<CUIWindow> CUIDialogs::ChooseColor(Ptr<CUIWindow> parent, const UniString& caption, const ColorHDR& colour,
                                       bool alphaRow, bool intensityRow, CUIDialogObserver* observer)
{
    return Ptr<CUIWindow>(new CUIDialogColor(parent, caption, colour, alphaRow, intensityRow, observer));
}
