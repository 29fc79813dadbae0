// The value history in its console variable, and the edit combo: a line edit
// with the history's drop-down button at its right.
#include "engine/editor/UIControlEditCombo.h"

#include "core/base/StringBuffer.h"
#include "engine/console/CVar.h"
#include "engine/console/Vars.h"
#include "engine/ui/UIControlKeys.h"

#include <cstdint>

namespace
{
// Entries a reader shows, and earlier entries an addition keeps.
constexpr uint32_t HistoryShown = 10;
const String HistorySeparator(",");

// The first count non-empty entries of the history text, oldest last. One
// pass that stops there: the rest of the text is never looked at.
TDynArray<String> ReadHistory(const String& text, uint32_t count)
{
    TDynArray<String> entries;
    const char* p = text.c_str();
    while (*p && entries.Count() < count)
    {
        const char* end = p;
        while (*end && *end != ',')
            ++end;
        if (end != p)
            entries.PushBack(String(CStringBuffer(p, static_cast<int>(end - p))));
        p = *end ? end + 1 : end;
    }
    return entries;
}

// The history with value in front: one equal entry removed (the last one
// when it is equal, else the first).
TDynArray<String> AddToHistory(const String& text, const String& value)
{
    TDynArray<String> entries = ReadHistory(text, HistoryShown);
    if (!entries.Empty())
    {
        uint32_t equal = entries.Count();
        if (entries[entries.Count() - 1] == value)
            equal = entries.Count() - 1;
        else
        {
            for (uint32_t i = 0; i < entries.Count() && equal == entries.Count(); ++i)
                if (entries[i] == value)
                    equal = i;
        }
        if (equal != entries.Count())
            entries.RemoveAt(equal);
    }
    if (!value.IsEmpty())
        entries.InsertAt(0, value);
    return entries;
}

TDynArray<UniString> Widened(const TDynArray<String>& entries)
{
    TDynArray<UniString> wide;
    for (const String& entry : entries)
        wide.PushBack(UniString::FromString(entry));
    return wide;
}

void SetReadOnlyWhenEmpty(CUIControl& control, bool readOnlyWhenEmpty, bool empty)
{
    if (readOnlyWhenEmpty && empty)
        control.SetReadOnly(true);
}
} // namespace

// --- The history ---

CVar* GHistoryFindVar(const String& name) { return name.IsEmpty() ? nullptr : GVars.FindVar(name); }

void GHistoryAdd(CVar& var, String value)
{
    const TDynArray<String> entries = AddToHistory(var.GetValue(), value);
    var.ForceSet(String::Join(HistorySeparator, entries.Data(), entries.Count()));
}

void GHistorySetOpened(CVar& var, String value, Ptr<CUIControl> control)
{
    const TDynArray<String> entries = AddToHistory(var.GetValue(), value);
    var.ForceSet(String::Join(HistorySeparator, entries.Data(), entries.Count()));
    if (!control)
        return;
    if (CUIControlEditCombo* combo = dynamic_cast<CUIControlEditCombo*>(control.Get()))
        combo->m_combo->SetValuesList(entries);
    else if (CUIControlComboBox* box = dynamic_cast<CUIControlComboBox*>(control.Get()))
        box->SetValuesList(entries);
    control->SetReadOnly(entries.Empty());
}

Ptr<CUIControlComboBox> GHistoryCreateCombo(CVar& var, CUIItemObserver* observer, bool readOnlyWhenEmpty)
{
    const TDynArray<String> entries = ReadHistory(var.GetValue(), HistoryShown);
    Ptr<CUIControlComboBox> combo(new CUIControlComboBox(entries, String()));
    SetReadOnlyWhenEmpty(*combo, readOnlyWhenEmpty, entries.Empty());
    if (observer)
        combo->SetObserver(observer);
    return combo;
}

Ptr<CUIControlEditCombo> GHistoryCreateLineCombo(CVar& var, CUIItemObserver* observer, bool readOnlyWhenEmpty)
{
    const TDynArray<UniString> entries = Widened(ReadHistory(var.GetValue(), HistoryShown));
    Ptr<CUIControlEditCombo> combo(new CUIControlEditCombo(entries, UniString()));
    SetReadOnlyWhenEmpty(*combo, readOnlyWhenEmpty, entries.Empty());
    if (observer)
        combo->SetObserver(observer);
    return combo;
}

// --- The edit combo ---

CUIControlEditCombo::CUIControlEditCombo(const UniString& initial, const String& historyVariable)
    : TUIComposite<CUIContainerOrder>(VALUE_TYPE_STRING, false, 0.0f, -1)
    , m_historyVariable(historyVariable)
{
    CVar* var = GHistoryFindVar(historyVariable);
    m_combo = var ? GHistoryCreateCombo(*var, this, false) : Ptr<CUIControlComboBox>(new CUIControlComboBox(initial));
    Init(initial);
}

CUIControlEditCombo::CUIControlEditCombo(const TDynArray<UniString>& texts, const UniString& initial)
    : TUIComposite<CUIContainerOrder>(VALUE_TYPE_STRING, false, 0.0f, -1)
    , m_combo(new CUIControlComboBox(texts, UniString()))
{
    Init(initial);
}

CUIControlEditCombo::CUIControlEditCombo(const TUIValueCaptions& entries, const UniString& initial)
    : TUIComposite<CUIContainerOrder>(VALUE_TYPE_STRING, false, 0.0f, -1)
    , m_combo(new CUIControlComboBox(entries, UniString()))
{
    Init(initial);
}

void CUIControlEditCombo::Init(const UniString& initial)
{
    m_inputWhenReadOnly = true;
    m_combo->SetObserver(this);
    m_combo->SetShowText(false);
    m_combo->m_focusable = false;
    m_lineEdit = new CUIControlLineEdit(initial, -1);
    m_lineEdit->SetObserver(this);
    m_combo->SetDropDownParent(Ptr<CUIItem>(m_lineEdit));
    Add(Ptr<CUIItem>(m_lineEdit), UniString(), -1, -1, true);
    Add(Ptr<CUIItem>(m_combo), UniString(), -1, -1, false);
    SetValue(initial);
}

void CUIControlEditCombo::Destroy()
{
    if (CUIItem::m_destroyed)
        return;
    const Ptr<CUIItem> self(static_cast<CUIContainer*>(this));
    TUIComposite::Destroy();
    // A combo taken out of the row while read-only is no child any more.
    m_combo->Destroy();
    m_lineEdit->Destroy();
    m_combo = nullptr;
    m_lineEdit = nullptr;
}

void CUIControlEditCombo::ValueChanged()
{
    CUIControl::ValueChanged();
    if (!m_lineEdit)
        return;
    const UniString text = GetAsString();
    m_lineEdit->SetValue(text);
    m_combo->SetValue(text);
    AddHistory(text, true);
}

void CUIControlEditCombo::Commit()
{
    if (m_lineEdit)
        SetValue(m_lineEdit->GetAsString());
}

void CUIControlEditCombo::OnControlValueChanged(Ptr<CUIControl> control)
{
    if (!m_combo || control != Ptr<CUIControl>(m_combo))
        return;
    const UniString picked = m_combo->GetAsString();
    if (picked == m_lineEdit->GetAsString())
        return;
    m_lineEdit->SetValue(picked);
    m_lineEdit->SetFocus(true, true);
    Commit();
    CUIControl::OnKeyEvent(UIControlKeys::Enter, true);
}

void CUIControlEditCombo::OnControlKeyEvent(Ptr<CUIControl> control, int key, bool pressed)
{
    if (!m_lineEdit || control != Ptr<CUIControl>(m_lineEdit))
        return;
    if (key == UIControlKeys::Enter && pressed)
        Commit();
    CUIControl::OnKeyEvent(key, pressed);
}

void CUIControlEditCombo::OnItemLostFocus(Ptr<CUIItem>) { Commit(); }

void CUIControlEditCombo::OnHintSet() { PassHint({m_combo.Get(), m_lineEdit.Get()}); }

void CUIControlEditCombo::OnReadOnlyChanged()
{
    if (!m_lineEdit)
        return;
    m_lineEdit->SetReadOnly(CUIItem::m_readOnly);
    const Ptr<CUIItem> combo(m_combo);
    if (CUIItem::m_readOnly && HasChild(combo))
        Remove(combo);
    else if (!CUIItem::m_readOnly && !HasChild(combo))
        Add(combo, UniString(), -1, -1, false);
}

void CUIControlEditCombo::AddHistory(const UniString& value, bool select)
{
    CVar* var = GHistoryFindVar(m_historyVariable);
    if (!var || GetAsString().IsEmpty())
        return;
    GHistorySetOpened(*var, value.ToString(), Ptr<CUIControl>(m_combo));
    if (select)
        m_combo->SetValue(value);
}
