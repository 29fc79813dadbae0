// The list box's rows and value: construction from lists, choosing, the
// wrapping step over enabled rows, scrolling into view, and input by
// mouse (rows, thumb, track), keys (arrows, wheel, focus keys) and
// characters (Escape in drop-down mode).
#include "engine/ui/UIControlListBox.h"

#include "engine/input/Client.h"
#include "engine/ui/UIContainer.h"
#include "engine/ui/UIWindow.h"
#include "engine/ui/UIWindowSkin.h"
#include "engine/visibility/FontRender.h"
#include "game/GlobalNames.h"

#include <algorithm>

namespace
{
namespace ListKeys
{
// One table serves both input paths: Escape and PadBack are compared with characters in
// OnCharEvent, MouseLeft goes to IsKeyDown, and the rest are keys in OnKeyEvent.
constexpr int Enter = 13;
constexpr int Escape = 27;
constexpr int Space = 32;
constexpr int ArrowUp = 132;
constexpr int ArrowDown = 133;
constexpr int MouseLeft = 164;
constexpr int WheelDown = 170;
constexpr int WheelUp = 171;
constexpr int PadAccept = 182;
constexpr int PadBack = 183;
} // namespace ListKeys
// A wheel step scrolls by this many rows' share of the fraction.
constexpr float WheelRows = 2.0f;
// The thumb stands this far inside each end of its track, as the
// containers' thumbs do.
constexpr float ListThumbInset = CUIContainer::ThumbInset;

float Clamped(float fraction) { return std::clamp(fraction, 0.0f, 1.0f); }

void PlayListSound(CUIItem& item, const String& name)
{
    // Without a skin the list stays silent and the caller carries on.
    if (const Ptr<CUIWindowSkin> skin = item.GetSkin())
        skin->PlaySound(name);
}
} // namespace

TUIValueCaptions MakeValueCaptions(const TDynArray<String>& values)
{
    TUIValueCaptions entries;
    for (const String& value : values)
    {
        const UniString wide = UniString::FromString(value);
        entries.PushBack(TPair<UniString, UniString>{wide, wide});
    }
    return entries;
}

// The first of each pair becomes the value, the second the caption.
TUIValueCaptions MakeValueCaptions(const TDynArray<TPair<String, String>>& pairs)
{
    TUIValueCaptions entries;
    for (const TPair<String, String>& pair : pairs)
        entries.PushBack(
            TPair<UniString, UniString>{UniString::FromString(pair.first), UniString::FromString(pair.second)});
    return entries;
}

TUIValueCaptions MakeValueCaptions(const TDynArray<UniString>& values)
{
    TUIValueCaptions entries;
    for (const UniString& value : values)
        entries.PushBack(TPair<UniString, UniString>{value, value});
    return entries;
}

// The search steps from the current row and tests each row it lands on. With rows A, B, C, B
// disabled and A current, forward tries 1, then returns 2; backward goes from 0 to -1, wraps and
// returns 2. The current row is tested last, so a sole enabled row returns itself.
int NextEnabledEntry(const TUIValueCaptions& entries, const TUIValueSet& disabled, const UniString& current,
                     bool forward)
{
    const int n = static_cast<int>(entries.Count());
    // An empty list with nothing disabled also ends here.
    if (static_cast<int>(disabled.Count()) == n)
        return -1;
    // Stays -1 when no row has the current value: forward then starts at row 0, while backward
    // reaches -2 and wraps to the last row, which is why the test below is for any negative index.
    int i = -1;
    for (int k = 0; k < n && i == -1; ++k)
    {
        if (entries[static_cast<uint32_t>(k)].first == current)
            i = k;
    }
    // One full cycle at most: with every entry disabled the counts may still
    // differ (a value shared by rows, or one no row has).
    for (int step = 0; step < n; ++step)
    {
        i += forward ? 1 : -1;
        if (i < 0)
            i = n - 1;
        else if (i > n - 1)
            i = 0;
        if (!disabled.Contains(entries[static_cast<uint32_t>(i)].first))
            return i;
    }
    return -1;
}

// --- Construction and the list ---

CUIControlListBox::CUIControlListBox(const UniString& value)
    : CUIControl(VALUE_TYPE_STRING)
{
    // OnKeyEvent uses the up and down arrows to choose rows.
    m_arrowFocusVertical = false;
    InitLocString(value);
}

CUIControlListBox::CUIControlListBox(const TDynArray<UniString>& values, const UniString& value)
    : CUIControlListBox(value)
{
    m_minRows = 2;
    SetValuesList(values);
}

CUIControlListBox::CUIControlListBox(const TUIValueCaptions& entries, const UniString& value)
    : CUIControlListBox(value)
{
    m_minRows = 2;
    m_rowChars = 32;
    SetValuesList(entries);
}

CUIControlListBox::CUIControlListBox(const String& value)
    : CUIControlListBox(UniString::FromString(value))
{
}

CUIControlListBox::CUIControlListBox(const TDynArray<String>& values, const String& value)
    : CUIControlListBox(UniString::FromString(value))
{
    m_minRows = 2;
    SetValuesList(values);
}

CUIControlListBox::CUIControlListBox(const TDynArray<TPair<String, String>>& entries, const String& value)
    : CUIControlListBox(UniString::FromString(value))
{
    m_minRows = 2;
    m_rowChars = 32;
    SetValuesList(entries);
}

String CUIControlListBox::GetControlType() { return GUIControlTypeListBox; }

void CUIControlListBox::SetValuesList(const TDynArray<UniString>& values) { SetValuesList(MakeValueCaptions(values)); }

void CUIControlListBox::SetValuesList(const TDynArray<String>& values) { SetValuesList(MakeValueCaptions(values)); }

void CUIControlListBox::SetValuesList(const TDynArray<TPair<String, String>>& entries)
{
    SetValuesList(MakeValueCaptions(entries));
}

// The other overloads all convert their lists and end here.
void CUIControlListBox::SetValuesList(const TUIValueCaptions& entries)
{
    m_entries = entries;
    // The old fraction was a share of the old rows' height and means nothing for the new ones.
    m_scrollFraction = 0.0f;
    SetNewVersion();
}

void CUIControlListBox::SetValueDesc(const UniString& value, const UniString& description)
{
    m_descriptions[value] = description;
}

void CUIControlListBox::SetRowChars(int32_t rowChars)
{
    if (rowChars == m_rowChars)
        return;
    m_rowChars = rowChars;
    SetNewVersion();
}

bool CUIControlListBox::SetValue(const UniString& value)
{
    if (m_readOnly || (value == GetAsString() && !m_notifySameValue))
        return false;
    // The order matters: EnsureValueVisible looks up the row through GetAsString, so the new value
    // must be stored first, and ValueChanged comes last so that it runs with value and scrolling
    // already updated.
    RawSetString(value);
    EnsureValueVisible();
    ValueChanged();
    return true;
}

UniString CUIControlListBox::GetCurrentText()
{
    const UniString current = GetAsString();
    for (const TPair<UniString, UniString>& entry : m_entries)
    {
        if (entry.first == current)
            return entry.second;
    }
    return UniString();
}

bool CUIControlListBox::HasValue(const UniString& value) const
{
    for (const TPair<UniString, UniString>& entry : m_entries)
    {
        if (entry.first == value)
            return true;
    }
    return false;
}

// When the only enabled row is already current, the search returns that row and SetValue refuses
// it, unless m_notifySameValue is set.
void CUIControlListBox::Next(bool forward)
{
    const int i = NextEnabledEntry(m_entries, m_disabledValues, GetAsString(), forward);
    if (i != -1)
        SetValue(m_entries[static_cast<uint32_t>(i)].first);
}

// Scrolls by the least amount that shows the chosen row whole. For example, with height 18, margin
// 2 (pitch 20), 10 rows, 4 fitting and an inner height of 82, 120 pixels are hidden. At fraction 0
// the view ends at 80; a row at offset 102 ends at 120, so the fraction becomes (120 - 80) / 120,
// a third, and the view then ends at 120.
void CUIControlListBox::EnsureValueVisible()
{
    const uint32_t n = m_entries.Count();
    if (m_rowPositions.Count() != n)
    {
        m_ensureVisiblePending = true;
        return;
    }
    const auto* row = m_rowPositions.Find(GetAsString());
    if (!row)
        return;
    const float p = row->second;
    const SMetrics metrics = Metrics();
    const float pitch = Pitch(metrics);
    const int32_t rows = static_cast<int32_t>(n);
    const float visible = static_cast<float>(std::min(m_rowsFit, rows));
    const float top = m_scrollFraction * (pitch * Rows() - m_innerHeight + m_margin);
    const float bottom = pitch * visible + top;
    // Also keeps the division below sound: with no rows beyond those that fit, the hidden height
    // would be zero or negative.
    if (rows > m_rowsFit)
    {
        const float hidden = pitch * static_cast<float>(rows - m_rowsFit);
        if (p + metrics.m_height > bottom)
            m_scrollFraction = (p + metrics.m_height - pitch * visible) / hidden;
        else if (top + m_margin > p)
            m_scrollFraction = (p - m_margin) / hidden;
    }
    m_scrollFraction = Clamped(m_scrollFraction);
}

bool CUIControlListBox::IsPositionInsideList(const Vec2& position)
{
    const float glyph = Metrics().m_glyph;
    return m_margin < position.x && position.x < static_cast<float>(m_rowChars) * glyph + 2.0f * m_margin;
}

// --- Input ---

bool CUIControlListBox::OnMouseClicked(Vec2 position, bool down)
{
    CUIControl::OnMouseClicked(position, down);
    // Cleared on press and release alike, so a release ends a drag and a new press starts one only
    // by hitting the thumb.
    m_draggingThumb = false;
    if (!down)
        return true;
    const SMetrics metrics = Metrics();
    if (position.x > static_cast<float>(m_rowChars) * metrics.m_glyph + 2.0f * m_margin + m_scrollBarGap)
    {
        const float centre =
            (m_innerHeight - 2.0f * m_thumbHalf - ListThumbInset) * m_scrollFraction + ListThumbInset + m_thumbHalf;
        if (centre - m_thumbHalf <= position.y && position.y <= centre + m_thumbHalf)
        {
            // Must stay fixed during the drag, because OnMouseMove adds the whole offset since the
            // press to it, not the offset since the last move.
            m_dragAnchor = centre;
            m_draggingThumb = true;
        }
        else
            // Clamped like the drag: a press below the track is the bottom.
            m_scrollFraction = m_innerHeight > 0.0f ? Clamped(position.y / m_innerHeight) : 0.0f;
        return true;
    }
    // Tested only after the scroll bar, so a read-only list can still be scrolled with the mouse.
    if (m_readOnly)
        return true;
    const float pitch = Pitch(metrics);
    const bool scrolls = static_cast<int32_t>(m_entries.Count()) > m_rowsFit;
    // Turns the point into the coordinates of the row offsets. With the numbers in
    // EnsureValueVisible, fraction 0.5 adds 60, so a press at 30 looks for the row at 90. A list
    // that fits is not shifted, as the sum could be negative there.
    const float y = scrolls ? position.y + m_scrollFraction * (pitch * Rows() - m_innerHeight + m_margin) : position.y;
    // Each row also answers for half the margin above and below it, so rows one pitch apart meet
    // without a dead strip.
    const float half = m_margin * 0.5f;
    for (const auto& row : m_rowPositions)
    {
        const float t = row.second;
        if (t - half <= y && y <= t + metrics.m_height + half && !m_disabledValues.Contains(row.first))
        {
            // Played before SetValue, so a press on the already chosen row sounds too.
            PlayListSound(*this, GUISkinSoundListBoxClicked);
            SetValue(row.first);
            break;
        }
    }
    return true;
}

bool CUIControlListBox::OnMouseMove(Vec2 position, Vec2 offsetFromPress)
{
    if (!m_dropDown)
        CUIControl::OnMouseMove(position, offsetFromPress);
    if (!GClient.IsKeyDown(ListKeys::MouseLeft))
        return false;
    if (m_draggingThumb)
    {
        // The distance the thumb's centre can move. If the inner height were 104, the half thumb
        // 10 and the inset 2, travel would be 80; an anchor of 32 dragged by 40 gives (72 - 10 -
        // 2) / 80 = 0.75. Without any travel the fraction falls back to 0.
        const float travel = m_innerHeight - 2.0f * m_thumbHalf - 2.0f * ListThumbInset;
        m_scrollFraction =
            travel > 0.0f ? Clamped((m_dragAnchor + offsetFromPress.y - m_thumbHalf - ListThumbInset) / travel) : 0.0f;
    }
    return true;
}

bool CUIControlListBox::OnKeyEvent(int key, bool down)
{
    CUIControl::OnKeyEvent(key, down);
    // The empty test also protects the wheel cases, which divide by Rows().
    if (m_readOnly || m_entries.Empty())
        return false;
    // Releases are taken but do nothing, so one press acts once.
    if (!down)
        return true;
    switch (key)
    {
        case ListKeys::ArrowUp:
        case ListKeys::ArrowDown:
            PlayListSound(*this, GUISkinSoundListBoxClicked);
            Next(key == ListKeys::ArrowDown);
            break;
        // The step is a share of all rows, not of the hidden ones: with 10 rows it adds 0.2, so
        // five steps go from top to bottom.
        case ListKeys::WheelDown: m_scrollFraction = Clamped(m_scrollFraction + WheelRows / Rows()); break;
        case ListKeys::WheelUp: m_scrollFraction = Clamped(m_scrollFraction - WheelRows / Rows()); break;
        case ListKeys::Enter:
        case ListKeys::Space:
        case ListKeys::PadAccept:
            // In drop-down mode the key is still taken, but the focus stays.
            if (m_dropDown)
                break;
            PlayListSound(*this, GUISkinSoundFocusNext);
            if (m_parent)
                m_parent->FocusNextChild(Ptr<CUIItem>(this), true, Order);
            break;
        default: break;
    }
    return true;
}

bool CUIControlListBox::OnCharEvent(int character)
{
    if (CUIControl::OnCharEvent(character))
        return true;
    if (m_readOnly || !m_dropDown || (character != ListKeys::Escape && character != ListKeys::PadBack))
        return false;
    if (const Ptr<CUIWindow> window = GetWindow())
        window->DestroyLater();
    // Taken even when the list has no window to close.
    return true;
}

void CUIControlListBox::OnMouseEnter(Vec2 position)
{
    if (!m_dropDown)
        CUIControl::OnMouseEnter(position);
}

void CUIControlListBox::OnMouseLeave()
{
    if (!m_dropDown)
        CUIControl::OnMouseLeave();
}

// Asked afresh on each call and not stored, so callers fetch it once and pass it on to Pitch.
CUIControlListBox::SMetrics CUIControlListBox::Metrics()
{
    const String font = GetSkinFont();
    return SMetrics{font, GFontRender.GetFontHeight(font), GFontRender.GetFontMaxWidth(font)};
}
