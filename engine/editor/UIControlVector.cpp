// The vector control: its component edits and sliders, their binding to the
// bound vector, and Copy and Paste through the UI clipboard.
#include "engine/editor/UIControlVector.h"

#include "engine/ui/UIForms.h"
#include "engine/ui/UIFormsManager.h"
#include "engine/ui/UIWindowSkin.h"
#include "game/GlobalNames.h"

namespace
{
const char* const VectorDataType = "Vector";
// The second cell-label colour: the first one's alpha scaled by this.
constexpr float VectorSecondLabelAlpha = 0.7f;

// Binds the control directly to one float of the vector, so an edit lands there with no copying
// back. The float must outlive the binding. UnBind comes before the pointer changes, and OnBind
// after it.
void BindVectorComponent(CUIControl& control, float* component)
{
    control.UnBind(false);
    control.m_floatValue = component;
    control.OnBind(CUIControl::VALUE_TYPE_FLOAT);
}

// Null data counts as no vector. Paste relies on a true answer for its cast to
// CUIClipboardDataVector.
bool HoldsVector(const Ptr<CUIClipboardData>& data) { return data && data->GetDataType() == VectorDataType; }
} // namespace

String CUIClipboardDataVector::GetDataType() { return String(VectorDataType); }

// count is clamped to 2 to 4, so 1 gives 2 and 7 gives 4. When ranges is given it must hold an
// entry for each component after clamping, with the minimum in x and the maximum in y.
CUIControlVector::CUIControlVector(int count, int width, bool vertical, int decimals, bool copyPaste, bool sliders,
                                   const Vec2* ranges)
    : TUIComposite<CUIContainerOrder>(static_cast<EValueType>(5), vertical, 0.0f, -1)
    , m_count(count < 2 ? 2 : (count > 4 ? 4 : count))
{
    // The container goes on taking input while read-only; the edits and sliders refuse changes
    // through their own flags, which OnReadOnlyChanged sets.
    m_inputWhenReadOnly = true;
    const float spacing = CUIForms::DefaultSpacing(GetSkin());
    m_columnGap = spacing;
    m_rowGap = spacing;

    for (int i = 0; i < m_count; ++i)
    {
        Ptr<CUIControlLineEdit> edit(new CUIControlLineEdit(VALUE_TYPE_FLOAT, width, decimals));
        edit->SetObserver(this);
        // Without ranges the edits keep their own default limits, while the sliders below run from
        // 0 to 1.
        if (ranges)
        {
            edit->m_min = ranges[i].x;
            edit->m_max = ranges[i].y;
        }
        m_edits.PushBack(edit);
    }
    if (sliders)
        for (int i = 0; i < m_count; ++i)
        {
            Ptr<CUIControlSlider> slider(
                new CUIControlSlider(VALUE_TYPE_FLOAT, 0.0f, ranges ? ranges[i].x : 0.0f, ranges ? ranges[i].y : 1.0f));
            slider->SetObserver(this);
            m_sliders.PushBack(slider);
        }

    const wchar_t* const labels[] = {L"X", L"Y", L"Z", L"W"};
    // Runs once both lists are filled, because CreateItem looks up the edit and the slider by
    // index.
    for (int i = 0; i < m_count; ++i)
        CreateItem(i, sliders, UniString(labels[i]));

    if (copyPaste)
    {
        m_copyButton = new CUIControlButton(UniString(), false);
        m_copyButton->SetImage(String("icon_copy"), String("icon_copy_ro"), String());
        m_copyButton->SetObserver(this);
        m_copyButton->m_hint = UniString(L"Copy");
        Add(Ptr<CUIItem>(m_copyButton), UniString(), -1, false);

        m_pasteButton = new CUIControlButton(UniString(), false);
        m_pasteButton->SetImage(String("icon_paste"), String("icon_paste_ro"), String());
        m_pasteButton->SetObserver(this);
        m_pasteButton->m_hint = UniString(L"Paste");
        Add(Ptr<CUIItem>(m_pasteButton), UniString(), -1, false);
        // Unusable until the clipboard is known to hold a vector.
        m_pasteButton->SetReadOnly(true);
    }
    OnBind();
}

void CUIControlVector::CreateItem(int index, bool withSlider, const UniString& label)
{
    const Ptr<CUIItem> edit(m_edits[uint32_t(index)]);
    if (!withSlider)
    {
        Add(edit, label, -1, true);
        return;
    }
    // The edit and its slider share one cell of the outer grid, so the label belongs to the row
    // and not to the edit.
    Ptr<CUIContainerOrder> row(new CUIContainerOrder(false, 0.0f));
    row->m_columnGap = CUIForms::DefaultSpacing(GetSkin());
    row->Add(edit, UniString(), -1, true);
    row->Add(Ptr<CUIItem>(m_sliders[uint32_t(index)]), UniString(), -1, true);
    Add(Ptr<CUIItem>(row), label, -1, true);
    // m_rows stays empty without sliders; Destroy and SetLabels use that to tell whether the cells
    // are rows or bare edits.
    m_rows.PushBack(row);
}

void CUIControlVector::Destroy()
{
    if (CUIItem::m_destroyed)
        return;
    // Holds a reference to this control, so it outlives both base tear-downs below.
    const Ptr<CUIItem> self(static_cast<CUIContainer*>(this));
    if (!m_rows.Empty())
    {
        for (const Ptr<CUIContainerOrder>& row : m_rows)
            row->Destroy();
        m_rows.Clear();
    }
    else
        for (const Ptr<CUIControlLineEdit>& edit : m_edits)
            edit->Destroy();
    m_edits.Clear();
    m_sliders.Clear();
    TUIComposite::Destroy();
    CUIClipboardObserver::Destroy();
}

bool CUIControlVector::PrecalculateSize()
{
    const bool changed = CUIContainerGrid::PrecalculateSize();
    if (changed)
        ApplyLabelColors();
    return changed;
}

String CUIControlVector::GetControlType() { return GUIControlTypeVector; }

void CUIControlVector::OnBind()
{
    // With no vector bound the edits stay unbound and the loop below changes nothing. A
    // four-component control on a Vec3 binds the first three edits and sets the fourth to 0; a
    // two-component control on a Vec4 shows x and y and leaves z and w out.
    for (const Ptr<CUIControlLineEdit>& edit : m_edits)
        edit->UnBind(true);
    float* components = nullptr;
    int bound = 0;
    if (m_vec2)
    {
        // The components are reached by index from x, which needs them to lie one after another as
        // floats.
        components = &m_vec2->x;
        bound = 2;
    }
    else if (m_vec3)
    {
        components = &m_vec3->x;
        bound = 3;
    }
    else if (m_vec4)
    {
        components = &m_vec4->x;
        bound = 4;
    }
    for (int i = 0; i < m_count; ++i)
    {
        CUIControlLineEdit& edit = *m_edits[uint32_t(i)];
        CUIControlSlider* slider = m_sliders.Empty() ? nullptr : m_sliders[uint32_t(i)].Get();
        if (i < bound)
        {
            BindVectorComponent(edit, components + i);
            if (slider)
                BindVectorComponent(*slider, components + i);
        }
        else if (components)
        {
            edit.SetValue(int32_t(0));
            if (slider)
                slider->SetValue(0.0f);
        }
    }
}

// Each overload sets its own pointer and clears the other two, so after a call at most one is set
// and the order of the tests in OnBind and Copy does not matter. The vector is not copied and must
// outlive the binding.
void CUIControlVector::Bind(Vec2* vector)
{
    m_vec2 = vector;
    m_vec3 = nullptr;
    m_vec4 = nullptr;
    OnBind();
}

void CUIControlVector::Bind(Vec3* vector)
{
    m_vec2 = nullptr;
    m_vec3 = vector;
    m_vec4 = nullptr;
    OnBind();
}

void CUIControlVector::Bind(Vec4* vector)
{
    m_vec2 = nullptr;
    m_vec3 = nullptr;
    m_vec4 = vector;
    OnBind();
}

// The count comes from the bound vector and not from m_count, so a control with two edits on a
// Vec4 copies all four values. With nothing bound it returns early and the clipboard keeps what it
// had.
void CUIControlVector::Copy()
{
    Ptr<CUIClipboardDataVector> data(new CUIClipboardDataVector);
    if (m_vec4)
    {
        data->x = m_vec4->x;
        data->y = m_vec4->y;
        data->z = m_vec4->z;
        data->w = m_vec4->w;
        data->m_count = 4;
    }
    else if (m_vec3)
    {
        data->x = m_vec3->x;
        data->y = m_vec3->y;
        data->z = m_vec3->z;
        data->m_count = 3;
    }
    else if (m_vec2)
    {
        data->x = m_vec2->x;
        data->y = m_vec2->y;
        data->m_count = 2;
    }
    else
        return;
    GUIFormsManager.SetClipboardData(Ptr<CUIClipboardData>(data));
}

void CUIControlVector::Paste()
{
    const Ptr<CUIClipboardData> data = GUIFormsManager.m_clipboardData;
    if (!HoldsVector(data))
    {
        m_pasteButton->SetReadOnly(true);
        return;
    }
    const CUIClipboardDataVector& vector = static_cast<const CUIClipboardDataVector&>(*data);
    // The values go straight into the bound vector, where the bound edits and sliders find them.
    // The counts must match: a copied Vec3 leaves a bound Vec2 as it was.
    if (vector.m_count == 2 && m_vec2)
        *m_vec2 = Vec2(vector.x, vector.y);
    else if (vector.m_count == 3 && m_vec3)
        *m_vec3 = Vec3(vector.x, vector.y, vector.z);
    else if (vector.m_count == 4 && m_vec4)
        *m_vec4 = Vec4(vector.x, vector.y, vector.z, vector.w);
}

void CUIControlVector::OnControlValueChanged(Ptr<CUIControl> control)
{
    // The button is tested first, since a null control would otherwise equal a button that was
    // never made.
    if (m_copyButton && control == Ptr<CUIControl>(m_copyButton))
    {
        Copy();
        return;
    }
    if (m_pasteButton && control == Ptr<CUIControl>(m_pasteButton))
        Paste();
    // Reached after Paste and for changes in the edits and sliders. Copy returns earlier because
    // it alters no value.
    TellObservers();
}

void CUIControlVector::OnClipboardDataChanged(Ptr<CUIClipboardData> data)
{
    // Only the kind of data decides here; the component count is compared in Paste.
    if (m_pasteButton)
        m_pasteButton->SetReadOnly(!HoldsVector(data));
}

void CUIControlVector::SetLabels(const UniString& x, const UniString& y, const UniString& z, const UniString& w)
{
    const UniString* const labels[] = {&x, &y, &z, &w};
    for (int i = 0; i < m_count; ++i)
    {
        // This must be the same item that CreateItem added to the outer grid: the row with
        // sliders, else the edit. Labels past m_count are ignored, so three components use x, y
        // and z.
        const Ptr<CUIItem> cell =
            m_rows.Empty() ? Ptr<CUIItem>(m_edits[uint32_t(i)]) : Ptr<CUIItem>(m_rows[uint32_t(i)]);
        SetLabel(cell, *labels[i]);
    }
}

// The buttons are left out and keep their own "Copy" and "Paste" hints.
void CUIControlVector::OnHintSet()
{
    for (const Ptr<CUIControlLineEdit>& edit : m_edits)
    {
        if (edit->m_hint != m_hint)
            edit->m_hint = m_hint;
        edit->OnHintSet();
    }
}

void CUIControlVector::OnReadOnlyChanged()
{
    for (const Ptr<CUIControlLineEdit>& edit : m_edits)
        edit->SetReadOnly(CUIItem::m_readOnly);
    for (const Ptr<CUIControlSlider>& slider : m_sliders)
        slider->SetReadOnly(CUIItem::m_readOnly);
    // The label colours depend on the read-only state, so they are worked out again here.
    ApplyLabelColors();
}

void CUIControlVector::ApplyLabelColors()
{
    const unsigned first = GetSkinColor(CUIItem::m_readOnly ? GUIWindowColorPrimaryRO : GUIWindowColorPrimary);
    // Alpha is the top byte, and adding 0.5 rounds to the nearest whole number. An alpha of 200
    // gives 140, so 0xC8102030 becomes 0x8C102030.
    const unsigned alpha = unsigned(float(first >> 24) * VectorSecondLabelAlpha + 0.5f);
    m_colorPrimary = first;
    // Derived from the skin's colour and not from the previous field value, so repeated calls do
    // not fade the label further.
    m_colorPrimaryReadOnly = (first & 0x00FFFFFFu) | (alpha << 24);
}
