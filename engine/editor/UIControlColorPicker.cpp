// The colour pickers: their children, the colour maths between the rows,
// the swatch and the circle, and the colour re-read from the bound variable.
#include "engine/editor/UIControlColorPicker.h"

#include "engine/ui/UIForms.h"
#include "engine/ui/UIWindowSkin.h"
#include "game/GlobalNames.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
// Serves both as the top of the slider ranges and as the factor between a row value and a
// component in 0 ... 1, so the two must stay the same number.
constexpr float PickerChannelMax = 255.0f;
constexpr int PickerRowChars = 4;
constexpr int PickerHtmlChars = 8;
constexpr float PickerSwatchPadding = 5.0f;
constexpr float PickerIntensityMin = 1.0f, PickerIntensityMax = 10.0f;
constexpr int PickerAlignTop = EUA_Top, PickerAlignBottom = EUA_Bottom;
// The two masks split the packed colour: edits in hue, saturation, lightness or html replace the
// low 24 bits and take the alpha byte from the colour before the edit.
constexpr unsigned PickerAlphaMask = 0xFF000000u, PickerColourMask = 0x00FFFFFFu;

// With colour 0x80FF4000, shift 24 gives 0x80, 16 gives 0xFF, 8 gives 0x40 and 0 gives 0x00.
unsigned ChannelByte(unsigned colour, int shift) { return (colour >> shift) & 0xFFu; }

// A component in 0 ... 1 as a row value in 0 ... 255.
unsigned ChannelToRow(float component) { return unsigned(component * PickerChannelMax + 0.5f); }

// The label that shows the colour as a box inside its padding.
Ptr<CUIControlLabel> MakePickerSwatch(float padding)
{
    Ptr<CUIControlLabel> swatch(new CUIControlLabel(UniString(), 0u, 1, -1, true));
    swatch->m_checkerBackground = true;
    swatch->SetMargin(padding);
    return swatch;
}

// Points the circle at the picker's value variable.
void BindPickerCircle(CUIControlColorCircle& circle, uint32_t* value)
{
    // The circle's value pointer is set by hand, so the old binding is released first and OnBind
    // is called explicitly afterwards. Circle and picker then share one variable, and this must be
    // repeated whenever the picker's own pointer moves.
    circle.UnBind(false);
    circle.m_uintValue = value;
    circle.OnBind(CUIControl::VALUE_TYPE_UINT);
}

Ptr<CUIControlLineEditWithSlider> MakePickerRow(CUIControl::EValueType type, float value, float minimum, float maximum,
                                                CUIItemObserver* observer)
{
    Ptr<CUIControlLineEditWithSlider> row(
        new CUIControlLineEditWithSlider(type, value, minimum, maximum, false, PickerRowChars, -1, false));
    row->SetObserver(observer);
    row->m_focusFrame = 0;
    return row;
}

// The hint, replaced only when it differs, then the child's own notice.
void PassPickerHint(CUIControl& child, const UniString& hint)
{
    if (child.m_hint != hint)
        child.m_hint = hint;
    child.OnHintSet();
}

// A null child never matches, so an absent alpha or intensity row cannot be taken for the source
// of a report that carries a null control.
bool IsChild(const Ptr<CUIControl>& control, CUIControl* child) { return child && control.Get() == child; }
} // namespace

// --- Full picker ---

CUIControlColorPicker::CUIControlColorPicker(bool alpha, bool hdr, const ColorHDR& colour)
    : TUIComposite<CUIContainerGrid>(VALUE_TYPE_UINT)
    , m_alpha(alpha)
    , m_hdr(hdr)
{
    // The children get their observer while the picker is still being built; the flag makes
    // OnControlValueChanged return at once, so nothing is reported from a half-built picker.
    m_refreshing = true;
    m_columnGap = CUIForms::DefaultSpacing(GetSkin());
    m_rowGap = 0.0f;

    m_circle = new CUIControlColorCircle(colour.m_color);
    BindPickerCircle(*m_circle, m_uintValue);

    // Covers the six rows that are present in every picker; Alpha and Intensity come later in the
    // enumeration and are created only on request. Each row is bound to its m_channels entry, so
    // the handler reads edits from that array and RefreshChannels writes new values there.
    for (int channel = Red; channel <= Lightness; ++channel)
    {
        m_rows[channel] = MakePickerRow(VALUE_TYPE_UINT, 0.0f, 0.0f, PickerChannelMax, this);
        m_rows[channel]->Bind(&m_channels[channel]);
    }
    m_html = new CUIControlLineEdit(VALUE_TYPE_STRING, PickerHtmlChars, -1);
    m_html->SetObserver(this);
    m_circle->SetObserver(this);
    m_swatch = MakePickerSwatch(PickerSwatchPadding);
    if (hdr)
    {
        m_rows[Intensity] = MakePickerRow(VALUE_TYPE_FLOAT, 1.0f, PickerIntensityMin, PickerIntensityMax, this);
        m_rows[Intensity]->Bind(&m_intensity);
    }
    if (alpha)
    {
        m_rows[Alpha] = MakePickerRow(VALUE_TYPE_UINT, 0.0f, 0.0f, PickerChannelMax, this);
        m_rows[Alpha]->Bind(&m_channels[Alpha]);
    }

    // The grid row of the html text, and also the number of rows the circle spans: the alpha row
    // takes grid row 4 when shown and pushes the html text down to 5.
    const int last = alpha ? 5 : 4;
    Add(Ptr<CUIItem>(m_swatch), 0, 1, 1, 2, UniString(), -1);
    AllowRowExpand(0, false);
    const wchar_t* const captions[] = {L"Red", L"Green", L"Blue", L"Hue", L"Saturation", L"Lightness"};
    // Three rows to a column: Red (0) lands in row 1, column 1, Hue (3) in row 1, column 2, and
    // Lightness (5) in row 3, column 2. Row 0 is the swatch's.
    for (int channel = Red; channel <= Lightness; ++channel)
        Add(Ptr<CUIItem>(m_rows[channel]), 1 + channel % 3, 1 + channel / 3, 1, 1, UniString(captions[channel]), -1);
    if (alpha)
        Add(Ptr<CUIItem>(m_rows[Alpha]), 4, 1, 1, 1, UniString(L"Alpha"), -1);
    Add(Ptr<CUIItem>(m_html), last, 1, 1, 1, UniString(L"Html"), -1);
    if (hdr)
        Add(Ptr<CUIItem>(m_rows[Intensity]), last, 2, 1, 1, UniString(L"Intensity"), -1);
    Add(Ptr<CUIItem>(m_circle), 0, 0, last, 1, UniString(), -1);

    *m_uintValue = colour.m_color;
    // Intensity and last colour must be set before RefreshChannels below, because the HDR swatch
    // is computed from these two and not from the value.
    m_intensity = colour.m_intensity;
    m_lastColor = colour.m_color;
    m_refreshing = false;
    RefreshChannels(true, true);
}

void CUIControlColorPicker::RefreshChannels(bool rgb, bool hsl)
{
    const unsigned value = Value();
    // The earlier state is put back at the end instead of plain false, so a call made while
    // reports are already suppressed does not lift the suppression early.
    const bool outer = m_refreshing;
    m_refreshing = true;
    if (rgb)
    {
        TakeBytes();
        if (m_html)
            m_html->SetValue(UniString::PrintfToString(L"#%06X", value & PickerColourMask));
    }
    if (hsl)
    {
        float hue = 0.0f, saturation = 0.0f, lightness = 0.0f;
        CUIForms::RGB2HSL(value, hue, saturation, lightness);
        // Rounded to whole steps: a component of 0.5 becomes 128, which reads back as 128 / 255,
        // about 0.502. The trip through the rows is therefore not exact.
        m_channels[Hue] = ChannelToRow(hue);
        m_channels[Saturation] = ChannelToRow(saturation);
        m_channels[Lightness] = ChannelToRow(lightness);
    }
    RefreshSwatch();
    m_refreshing = outer;
}

void CUIControlColorPicker::TakeBytes()
{
    const unsigned value = Value();
    // Taken even when no alpha row is shown, since a red, green or blue edit packs the colour from
    // all four channels and would otherwise lose the alpha.
    m_channels[Alpha] = ChannelByte(value, 24);
    m_channels[Red] = ChannelByte(value, 16);
    m_channels[Green] = ChannelByte(value, 8);
    m_channels[Blue] = ChannelByte(value, 0);
}

void CUIControlColorPicker::RefreshSwatch()
{
    if (!m_swatch)
        return;
    unsigned shown = Value();
    if (m_hdr)
    {
        const unsigned c = m_lastColor;
        // Only red, green and blue are multiplied, the alpha is not. At intensity 2, 0xFF64C800
        // shows as 0xFFC8FF00: red 100 doubles to 200, green 200 would be 400 and is clamped to
        // 255.
        const float scaled[4] = {float(ChannelByte(c, 24)) / PickerChannelMax,
                                 float(ChannelByte(c, 16)) * m_intensity / PickerChannelMax,
                                 float(ChannelByte(c, 8)) * m_intensity / PickerChannelMax,
                                 float(ChannelByte(c, 0)) * m_intensity / PickerChannelMax};
        shown = 0;
        for (float channel : scaled)
        {
            // nearbyint rounds ties to even in the default rounding mode;
            // NaN (an intensity of NaN) clamps to 0.
            const float clamped = std::isnan(channel) ? 0.0f : std::clamp(channel, 0.0f, 1.0f);
            // The array runs alpha, red, green, blue, so after four shifts the alpha has reached
            // the top byte.
            shown = (shown << 8) | unsigned(std::nearbyint(clamped * PickerChannelMax));
        }
    }
    m_swatch->SetBackgroundColor(shown);
}

void CUIControlColorPicker::OnControlValueChanged(Ptr<CUIControl> child)
{
    // Drops the reports that the picker causes itself by writing into its children, which would
    // otherwise come back here as edits.
    if (m_refreshing)
        return;
    // Taken before a row's edit is written into the value. If the edit changes the colour, the two
    // differ afterwards and the next Render refreshes everything, including what the branch below
    // left alone.
    m_lastColor = Value();
    const unsigned previous = Value();
    unsigned& value = *m_uintValue;
    if (IsChild(child, m_rows[Red].Get()) || IsChild(child, m_rows[Green].Get()) ||
        IsChild(child, m_rows[Blue].Get()) || IsChild(child, m_rows[Alpha].Get()))
    {
        // Each channel is cut to its byte so that it cannot spill into its neighbour: alpha 128,
        // red 255, green 64, blue 0 give 0x80FF4000.
        value = (m_channels[Alpha] & 0xFFu) << 24 | (m_channels[Red] & 0xFFu) << 16 | (m_channels[Green] & 0xFFu) << 8 |
                (m_channels[Blue] & 0xFFu);
        // The html text too: a second report of the same edit (a slider's
        // release) finds the last seen colour current, so the next Render
        // would not bring it into step.
        RefreshChannels(true, true);
    }
    else if (IsChild(child, m_rows[Hue].Get()) || IsChild(child, m_rows[Saturation].Get()) ||
             IsChild(child, m_rows[Lightness].Get()))
    {
        const float hue = float(m_channels[Hue]) / PickerChannelMax;
        const float saturation = float(m_channels[Saturation]) / PickerChannelMax;
        const float lightness = float(m_channels[Lightness]) / PickerChannelMax;
        value = (CUIForms::HSL2RGB(hue, saturation, lightness) & PickerColourMask) | (previous & PickerAlphaMask);
        // The circle gets the three components along with the packed colour, since the colour
        // alone does not always tell them: a grey has no hue of its own. Reports raised during the
        // call are dropped.
        m_refreshing = true;
        m_circle->SetColorHSL(value, hue, saturation, lightness);
        m_refreshing = false;
        RefreshChannels(true, false);
    }
    else if (IsChild(child, m_rows[Intensity].Get()))
        RefreshSwatch();
    else if (IsChild(child, m_circle.Get()))
    {
        // If the circle yields no unsigned value, the colour stays as it was, but the rows are
        // still refreshed and the observers told.
        uint32_t picked = 0;
        if (m_circle->GetValueToUInt(picked, false))
            value = picked;
        RefreshChannels(true, true);
    }
    else if (IsChild(child, m_html.Get()))
    {
        // With 0x80FF4000 before, typing the colour 00FF00 gives 0x8000FF00.
        value = (m_html->GetAsString().ToColor() & PickerColourMask) | (previous & PickerAlphaMask);
        // The rows now (the typed text stays as typed), for the same reason.
        TakeBytes();
        RefreshChannels(false, true);
    }
    // Comes last, when the value and the rows are settled, so observers read the finished colour.
    // An intensity edit gets here too, although the packed value has not changed.
    ValueChanged();
}

void CUIControlColorPicker::Render(Vec2 position, Vec2 size, Rect* clip)
{
    // The bound variable must be read before the comparison, or a colour written elsewhere would
    // go unnoticed in this frame. Such a change refreshes the children without ValueChanged, as it
    // is no edit made through the picker.
    RefreshValue();
    if (Value() != m_lastColor)
    {
        // Stored before the refresh, because the HDR swatch is drawn from m_lastColor.
        m_lastColor = Value();
        RefreshChannels(true, true);
    }
    CUIContainerGrid::Render(position, size, clip);
}

void CUIControlColorPicker::OnBind(EValueType type)
{
    // Without this the circle would go on using the previous variable. The circle is null once the
    // picker is destroyed.
    if (type == VALUE_TYPE_UINT && m_circle)
        BindPickerCircle(*m_circle, m_uintValue);
}

void CUIControlColorPicker::OnHintSet()
{
    struct SChildHint
    {
        CUIControl* m_child;
        const wchar_t* m_suffix;
    };
    // Each hint is built anew from the picker's own, so repeated calls do not pile up suffixes:
    // "Fog" gives "Fog (hue)" each time. Rows that are not shown are null and skipped; the circle
    // and the swatch are not in the table.
    const SChildHint children[] = {
        {m_rows[Red].Get(), L" (red channel)"},
        {m_rows[Green].Get(), L" (green channel)"},
        {m_rows[Blue].Get(), L" (blue channel)"},
        {m_rows[Hue].Get(), L" (hue)"},
        {m_rows[Saturation].Get(), L" (saturation)"},
        {m_rows[Lightness].Get(), L" (lightness)"},
        {m_html.Get(), L" (html)"},
        {m_rows[Alpha].Get(), L" (alpha)"},
        {m_rows[Intensity].Get(), L" (intensity)"},
    };
    for (const SChildHint& hint : children)
        if (hint.m_child)
            PassPickerHint(*hint.m_child, m_hint + UniString(hint.m_suffix));
}

void CUIControlColorPicker::OnReadOnlyChanged()
{
    CUIControl* const children[] = {m_rows[Red].Get(), m_rows[Green].Get(),      m_rows[Blue].Get(),
                                    m_rows[Hue].Get(), m_rows[Saturation].Get(), m_rows[Lightness].Get(),
                                    m_html.Get(),      m_rows[Alpha].Get(),      m_rows[Intensity].Get(),
                                    m_circle.Get()};
    for (CUIControl* child : children)
        if (child)
            child->SetReadOnly(CUIItem::m_readOnly);
}

String CUIControlColorPicker::GetControlType() { return GUIControlTypeColorPicker; }

void CUIControlColorPicker::Destroy()
{
    if (CUIItem::m_destroyed)
        return;
    // Holds a reference until the function ends, since the tear-down may let go of the last other
    // one while the members below are still in use.
    const Ptr<CUIItem> self(static_cast<CUIContainer*>(this));
    TUIComposite::Destroy();
    for (Ptr<CUIControlLineEditWithSlider>& row : m_rows)
        if (row)
        {
            row->Destroy();
            row = nullptr;
        }
    // The casts bring three different control types to one pointer type, which the braced list
    // needs.
    for (CUIControl* child : {static_cast<CUIControl*>(m_html.Get()), static_cast<CUIControl*>(m_circle.Get()),
                              static_cast<CUIControl*>(m_swatch.Get())})
        if (child)
            child->Destroy();
    m_html = nullptr;
    m_circle = nullptr;
    m_swatch = nullptr;
}

// --- Simple picker ---

CUIControlColorPickerSimple::CUIControlColorPickerSimple(const ColorHDR& colour, Ptr<CUIItem> extra)
    : TUIComposite<CUIContainerGrid>(VALUE_TYPE_UINT)
{
    // Set until the end of the constructor, so that SetValue on the slider below does not come
    // back as an edit.
    m_refreshing = true;
    const float spacing = CUIForms::DefaultSpacing(GetSkin());
    m_columnGap = spacing;
    m_rowGap = 0.0f;

    m_circle = new CUIControlColorCircle(colour.m_color);
    m_circle->SetObserver(this);
    BindPickerCircle(*m_circle, m_uintValue);
    // Unlike the full picker's rows, the slider is not bound to a field: its value is handed over
    // with SetValue and fetched with GetValueToInt.
    m_alphaSlider = new CUIControlSlider(VALUE_TYPE_INT, 0.0f, 0.0f, PickerChannelMax);
    m_alphaSlider->SetObserver(this);
    m_swatch = MakePickerSwatch(spacing);

    // The extra item needs a third grid row, so the circle spans three rows instead of two, and
    // the first two rows are kept from growing.
    if (extra)
    {
        Add(Ptr<CUIItem>(m_circle), 0, 0, 3, 1, UniString(), PickerAlignTop);
        Add(Ptr<CUIItem>(m_swatch), 0, 1, 1, 1, UniString(), -1);
        Add(Ptr<CUIItem>(m_alphaSlider), 1, 1, 1, 1, UniString(L"Alpha"), -1);
        Add(extra, 2, 1, 1, 1, UniString(), PickerAlignBottom);
        AllowRowExpand(0, false);
        AllowRowExpand(1, false);
    }
    else
    {
        Add(Ptr<CUIItem>(m_circle), 0, 0, 2, 1, UniString(), -1);
        Add(Ptr<CUIItem>(m_swatch), 0, 1, 1, 1, UniString(), PickerAlignTop);
        Add(Ptr<CUIItem>(m_alphaSlider), 1, 1, 1, 1, UniString(L"Alpha"), PickerAlignBottom);
    }
    AllowColumnExpand(0, false);

    *m_uintValue = colour.m_color;
    m_lastColor = colour.m_color;
    // Must precede the slider's SetValue, which uses the alpha found here.
    TakeBytes();
    RefreshChannels();
    m_alphaSlider->SetValue(float(m_alphaValue));
    m_refreshing = false;
}

void CUIControlColorPickerSimple::TakeBytes()
{
    // The stored red, green and blue are what an alpha edit packs the colour from, so this has to
    // run after every change of the value.
    const unsigned value = Value();
    m_alphaValue = int32_t(ChannelByte(value, 24));
    m_red = int32_t(ChannelByte(value, 16));
    m_green = int32_t(ChannelByte(value, 8));
    m_blue = int32_t(ChannelByte(value, 0));
}

void CUIControlColorPickerSimple::RefreshChannels()
{
    if (m_swatch)
        m_swatch->SetBackgroundColor(Value());
}

void CUIControlColorPickerSimple::OnControlValueChanged(Ptr<CUIControl> child)
{
    if (m_refreshing)
        return;
    m_lastColor = Value();
    if (IsChild(child, m_alphaSlider.Get()))
    {
        // Only the top byte changes: with 0x80FF4000 stored, moving the slider to 255 gives
        // 0xFFFF4000.
        int32_t alpha = 0;
        m_alphaSlider->GetValueToInt(alpha, false);
        *m_uintValue =
            (unsigned(alpha) & 0xFFu) << 24 | unsigned(m_red) << 16 | unsigned(m_green) << 8 | unsigned(m_blue);
    }
    else if (IsChild(child, m_circle.Get()))
    {
        uint32_t picked = 0;
        if (m_circle->GetValueToUInt(picked, false))
            *m_uintValue = picked;
    }
    else
    {
        // A report from another control, such as an extra item that has the picker as its
        // observer, is passed on with the colour untouched.
        ValueChanged();
        return;
    }
    TakeBytes();
    RefreshChannels();
    ValueChanged();
}

void CUIControlColorPickerSimple::Render(Vec2 position, Vec2 size, Rect* clip)
{
    RefreshValue();
    if (Value() != m_lastColor)
    {
        m_lastColor = Value();
        TakeBytes();
        RefreshChannels();
    }
    CUIContainerGrid::Render(position, size, clip);
}

void CUIControlColorPickerSimple::OnBind(EValueType type)
{
    if (type == VALUE_TYPE_UINT && m_circle)
        BindPickerCircle(*m_circle, m_uintValue);
}

void CUIControlColorPickerSimple::OnReadOnlyChanged()
{
    // The extra item is not kept in a member, so the flag is not passed to it here.
    if (m_alphaSlider)
        m_alphaSlider->SetReadOnly(CUIItem::m_readOnly);
    if (m_circle)
        m_circle->SetReadOnly(CUIItem::m_readOnly);
}

String CUIControlColorPickerSimple::GetControlType() { return GUIControlTypeColorPicker; }

void CUIControlColorPickerSimple::Destroy()
{
    if (CUIItem::m_destroyed)
        return;
    const Ptr<CUIItem> self(static_cast<CUIContainer*>(this));
    // The extra item is reached only through this grid tear-down; the list below names just the
    // picker's own three children.
    TUIComposite::Destroy();
    for (CUIControl* child : {static_cast<CUIControl*>(m_alphaSlider.Get()), static_cast<CUIControl*>(m_swatch.Get()),
                              static_cast<CUIControl*>(m_circle.Get())})
        if (child)
            child->Destroy();
    m_alphaSlider = nullptr;
    m_swatch = nullptr;
    m_circle = nullptr;
}
