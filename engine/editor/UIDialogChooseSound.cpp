// The sound choice dialog: the tree of the sound engine's names, Ok's
// state, the answers, and the opener.
#include "engine/editor/UIDialogChooseSound.h"

#include "engine/sound/SoundEngine.h"
#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIWindowSkin.h"

namespace
{
constexpr float SoundDialogWidth = 300.0f;
constexpr float SoundDialogHeight = 500.0f;
// The window's default for the caption's minimum length.
constexpr int SoundDialogCaptionMinimum = 20;
constexpr int SoundDialogSortAscending = 1;
constexpr int SoundDialogAlign = -1;
} // namespace

CUIDialogChooseSound::CUIDialogChooseSound(Ptr<CUIWindow> parent, EChooseType type, String selected, bool allowClear,
                                           CUIDialogObserver* observer)
    : CUIWindow(UniString(), -1, -1)
    , m_parent(parent)
    , m_observer(observer)
{
    Ptr<CUIContainerOrder> column(new CUIContainerOrder(true, -1.0f));
    SetContainer(Ptr<CUIContainer>(column));
    SetFixedWidth(SoundDialogWidth);
    SetFixedHeight(SoundDialogHeight);
    m_flags &= ~(WINDOW_MINIMIZE_BOX | WINDOW_CLOSE_BOX);

    m_tree = new CUIContainerTree(-1.0f);
    m_tree->m_treeObserver = this;
    m_tree->SetSort(0, SoundDialogSortAscending);
    column->Add(Ptr<CUIItem>(m_tree), UniString(), SoundDialogAlign, true);

    if (type == CHOOSE_SOUND_REVERB)
    {
        GSoundEngine->GetAllReverbList(m_names);
        SetCaption(UniString(L"Choose reverb"), SoundDialogCaptionMinimum);
    }
    else if (type == CHOOSE_SOUND_EVENT)
    {
        GSoundEngine->GetAllEventList(m_names);
        SetCaption(UniString(L"Choose sound"), SoundDialogCaptionMinimum);
    }
    m_tree->AddItems(m_names, String("/"), m_indexToName, &m_nameToIndex, false);

    const auto addButton = [&](const wchar_t* caption)
    {
        Ptr<CUIControlButton> button(new CUIControlButton(UniString(caption), false));
        button->SetObserver(this);
        column->Add(Ptr<CUIItem>(button), UniString(), SoundDialogAlign, false);
        return button;
    };
    m_okButton = addButton(L"Ok");
    m_okButton->SetReadOnly(true);
    if (allowClear)
        m_clearButton = addButton(L"Clear");
    m_cancelButton = addButton(L"Cancel");

    if (!selected.IsEmpty())
        if (const auto* row = m_nameToIndex.Find(selected))
            m_tree->SetActive(row->second, true);
    SetModal(true);
}

void CUIDialogChooseSound::Destroy()
{
    if (CUIWindow::m_destroyed)
        return;
    // The forms manager may hold the last reference, which the window's
    // tear-down drops.
    const Ptr<CUIItem> self(this);
    CUIWindow::Destroy();
    // Off the screen now: a caller still holding the opener's Ptr must not
    // keep the menus blocked.
    OnClose();
    m_tree = nullptr;
    m_okButton = nullptr;
    m_cancelButton = nullptr;
    if (m_parent && !m_parent->CUIItem::m_destroyed)
        m_parent->SetFocus(true, true);
    m_parent = nullptr;
}

String CUIDialogChooseSound::ActiveName()
{
    const int row = m_tree ? m_tree->m_activeRow : -1;
    return m_indexToName[row];
}

void CUIDialogChooseSound::OnTreeActiveChanged(Ptr<CUIContainerTree>, int)
{
    const String name = ActiveName();
    bool listed = false;
    for (const String& entry : m_names)
        if (entry == name)
        {
            listed = true;
            break;
        }
    if (m_okButton)
        m_okButton->SetReadOnly(!listed);
}

void CUIDialogChooseSound::Answer(const String& name)
{
    OnValueSet(name);
    if (m_observer)
        m_observer->OnDialogSoundSelected(m_dialogId, name);
    DestroyLater();
}

void CUIDialogChooseSound::OnControlValueChanged(Ptr<CUIControl> control)
{
    if (!control)
        return;
    if (m_cancelButton && control == Ptr<CUIControl>(m_cancelButton))
    {
        if (m_observer)
            m_observer->OnDialogCancel(m_dialogId);
        DestroyLater();
    }
    else if (m_okButton && control == Ptr<CUIControl>(m_okButton))
    {
        if (m_tree && m_tree->m_activeRow != -1)
            Answer(ActiveName());
    }
    else if (m_clearButton && control == Ptr<CUIControl>(m_clearButton))
        Answer(String());
}

Ptr<CUIDialogChooseSound> CUIDialogs::ChooseSound(Ptr<CUIWindow> parent, EUIChooseSoundType type, String selected,
                                                  bool allowClear, CUIDialogObserver* observer)
{
    return Ptr<CUIDialogChooseSound>(new CUIDialogChooseSound(parent, type, selected, allowClear, observer));
}
