// The combo box: entries and value, stepping by the arrows, the drop-down
// window opened below the box and closed by a choice, a key or a press
// outside it, the input on the box, the size hints and the box's drawing.
#include "engine/ui/UIControlComboBox.h"

#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIForms.h"
#include "engine/ui/UIFormsDrawing.h"
#include "engine/ui/UITextFitting.h"
#include "engine/ui/UIWindow.h"
#include "engine/ui/UIWindowSkin.h"
#include "engine/visibility/FontRender.h"
#include "game/GlobalNames.h"

#include <algorithm>
#include <cwchar>

namespace
{
namespace ComboKeys
{
// The arrow codes are compared in OnKeyEvent as keys. The other codes are compared as characters,
// in OnCharEvent for the box and OnControlCharEvent for the list; KeyUsable below also tests
// Escape and PadBack as keys.
constexpr int Enter = 13;
constexpr int Escape = 27;
constexpr int Space = 32;
constexpr int ArrowUp = 132;
constexpr int ArrowDown = 133;
constexpr int ArrowLeft = 134;
constexpr int ArrowRight = 135;
constexpr int PadAccept = 182;
constexpr int PadBack = 183;
} // namespace ComboKeys
// The list opens this far below the box's bottom.
constexpr float ListGap = 4.0f;
// Captions are measured by at least this many characters.
constexpr int32_t MinMeasuredChars = 4;
constexpr float ComboSwatchInset = 2.0f;
constexpr float NoSize = -1.0f;

// The open list's window: Escape and the pad's back key reach the list, which
// takes their press, and its character closes the list. Without this the
// press would pass to the key bindings and close the menu behind the list.
class CDropDownWindow : public CUIWindow
{
public:
    using CUIWindow::CUIWindow;
    bool KeyUsable(int key) override
    {
        return key == ComboKeys::Escape || key == ComboKeys::PadBack || CUIWindow::KeyUsable(key);
    }
};

// Shared by the box and its list: on the box these characters open the list, in the list they
// confirm its current entry.
bool IsOpenKey(int code)
{
    return code == ComboKeys::Enter || code == ComboKeys::Space || code == ComboKeys::PadAccept;
}
bool IsCloseKey(int code) { return code == ComboKeys::Escape || code == ComboKeys::PadBack; }

// Letters outside a to z stay as they are, so the result does not depend on a locale.
wchar_t Upper(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

// Equal once the letters a to z of both are capitals.
bool SameUpperCased(const UniString& a, const UniString& b)
{
    // With the lengths equal, one index can run over both strings. "0xff00aa" and "0xFF00AA"
    // match, both becoming "0XFF00AA".
    if (a.Length() != b.Length())
        return false;
    const wchar_t* p = a.c_str();
    const wchar_t* q = b.c_str();
    for (int i = 0; i < a.Length(); ++i)
    {
        if (Upper(p[i]) != Upper(q[i]))
            return false;
    }
    return true;
}

// The text read as "0x" and hexadecimal digits, opaque; black when it is
// none.
unsigned ColourValue(const UniString& text)
{
    // The top byte is forced to FF, whatever the text holds there: "0x00FF00" gives 0xFF00FF00,
    // and "0x80FF0000" gives 0xFFFF0000.
    unsigned value = 0;
    if (std::swscanf(text.c_str(), L"0x%x", &value) != 1)
        value = 0;
    return value | 0xFF000000u;
}

void PlayComboSound(CUIItem& item, const String& name)
{
    if (const Ptr<CUIWindowSkin> skin = item.GetSkin())
        skin->PlaySound(name);
}
} // namespace

// Holds until the first PrecalculateSize writes the skin's padding here. BoxSide reads it: with a
// font height of 16 the box is 2 * 4 + 16 = 24 high.
float CUIControlComboBox::m_spacing = 4.0f;

// --- Construction and the entries ---

CUIControlComboBox::CUIControlComboBox(const UniString& value)
    : CUIControl(VALUE_TYPE_STRING)
{
    m_arrowFocusHorizontal = false;
    InitLocString(value);
    Init();
}

CUIControlComboBox::CUIControlComboBox(const TDynArray<UniString>& values, const UniString& value)
    : CUIControlComboBox(value)
{
    // The value is already stored at this point and is not checked against the entries; one that
    // no entry has is kept and shown as its own text.
    SetValuesList(values);
}

CUIControlComboBox::CUIControlComboBox(const TUIValueCaptions& entries, const UniString& value)
    : CUIControlComboBox(value)
{
    SetValuesList(entries);
}

CUIControlComboBox::CUIControlComboBox(const String& value)
    : CUIControlComboBox(UniString::FromString(value))
{
}

CUIControlComboBox::CUIControlComboBox(const TDynArray<String>& values, const String& value)
    : CUIControlComboBox(UniString::FromString(value))
{
    SetValuesList(values);
}

CUIControlComboBox::CUIControlComboBox(const TDynArray<TPair<String, String>>& entries, const String& value)
    : CUIControlComboBox(UniString::FromString(value))
{
    SetValuesList(entries);
}

String CUIControlComboBox::GetControlType() { return GUIControlTypeComboBox; }

void CUIControlComboBox::Init()
{
    // The value, the entries, the disabled values, m_maxChars, m_fixedSize and m_showText are not
    // touched here.
    m_dropDownParent = Ptr<CUIItem>();
    m_focusable = true;
    m_minWidth = 0.0f;
    m_fixedMaxSize = false;
    m_colorValues = false;
}

// The overloads for plain lists and pairs all convert and end in the TUIValueCaptions one, which
// alone stores the entries.
void CUIControlComboBox::SetValuesList(const TDynArray<UniString>& values) { SetValuesList(MakeValueCaptions(values)); }

void CUIControlComboBox::SetValuesList(const TDynArray<String>& values) { SetValuesList(MakeValueCaptions(values)); }

void CUIControlComboBox::SetValuesList(const TDynArray<TPair<String, String>>& entries)
{
    SetValuesList(MakeValueCaptions(entries));
}

void CUIControlComboBox::SetValuesList(const TUIValueCaptions& entries)
{
    m_entries = entries;
    // The captions decide the preferred width, and PrecalculateSize does nothing until the version
    // moves.
    SetNewVersion();
}

void CUIControlComboBox::SetDropDownParent(Ptr<CUIItem> parent)
{
    // No new version is needed: the parent is read only when the list is next opened and plays no
    // part in the box's own size.
    if (parent != m_dropDownParent)
        m_dropDownParent = parent;
}

void CUIControlComboBox::SetMaxChars(int32_t maxChars) { SetLayout(m_maxChars, maxChars); }
void CUIControlComboBox::SetMinWidth(float minWidth) { SetLayout(m_minWidth, minWidth); }
void CUIControlComboBox::SetFixedSize(bool fixed) { SetLayout(m_fixedSize, fixed); }
void CUIControlComboBox::SetFixedMaxSize(bool fixed) { SetLayout(m_fixedMaxSize, fixed); }
void CUIControlComboBox::SetShowText(bool show) { SetLayout(m_showText, show); }

bool CUIControlComboBox::SetValue(const UniString& value)
{
    // An unchanged value returns before ValueChanged runs. Callers that close the list do so
    // whatever the result.
    if (value == GetAsString())
        return false;
    RawSetString(value);
    ValueChanged();
    return true;
}

void CUIControlComboBox::Next(bool forward)
{
    // An index of -1 means there is nothing to step to, and the value stays.
    const int i = NextEnabledEntry(m_entries, m_disabledValues, GetAsString(), forward);
    if (i != -1)
        SetValue(m_entries[static_cast<uint32_t>(i)].first);
}

UniString CUIControlComboBox::DisplayText(const UniString& value) const
{
    for (const TPair<UniString, UniString>& entry : m_entries)
    {
        if (entry.first == value || (m_colorValues && SameUpperCased(entry.first, value)))
            return entry.second;
    }
    return value;
}

// --- The drop-down list ---

void CUIControlComboBox::ListDropDown()
{
    // Comparing the counts stands for "nothing can be chosen". It relies on each disabled value
    // belonging to a distinct entry: three entries with three disabled values open no list.
    if (m_disabledValues.Count() == m_entries.Count())
        return;
    if (m_dropDownWindow || m_closedThisFrame)
    {
        // When only m_closedThisFrame is set there is no window any more, and this call returns at
        // its first test. The press that closed the list then has no further effect.
        OnWindowLostFocus(m_dropDownWindow);
        return;
    }
    if (m_entries.Empty())
        return;
    PlayComboSound(*this, GUISkinSoundComboBoxClicked);
    OpenList();
}

void CUIControlComboBox::OpenList()
{
    Ptr<CUIContainerOrder> container(new CUIContainerOrder);
    Ptr<CUIControlListBox> list(new CUIControlListBox(m_entries, GetAsString()));
    // The list's callbacks into this box do nothing while this member is null, so it is set before
    // the box becomes the list's observer.
    m_dropDownList = list;
    for (const auto& description : m_descriptions)
        list->SetValueDesc(description.first, description.second);
    list->m_disabledValues = m_disabledValues;
    list->SetObserver(this);
    list->m_dropDown = true;
    container->Add(Ptr<CUIItem>(list), UniString(), -1, true);

    const Ptr<CUIWindowSkin> skin = GetSkin();
    Ptr<CUIWindow> window(new CDropDownWindow(Ptr<CUIContainer>(container), UniString(), 0, -1));
    m_dropDownWindow = window;
    window->SetSkin(skin);
    // The open list covers the rows under it: its window is filled in the
    // combo background, also around a skin's drop-down style.
    window->m_comboBackground = true;
    window->m_observer = this;

    // The drop starts from the parent's or the box's top, but the height added is the combo box's
    // own. With a side of 24 and a top at y 100, the window lies at 100 + 24 + 4 = 128.
    const float side = BoxSide(GFontRender.GetFontHeight(GetSkinFont()));
    const Vec2 top = m_dropDownParent ? m_dropDownParent->m_renderPosition : m_boxPosition;
    window->m_autoPosition = false;
    window->m_position = Vec2(top.x, top.y + side + ListGap);
    window->m_spacing.x = 0.0f;
    window->SetNewVersion();
    window->SetVisible(true);
    window->SetItemToLostFocus(Ptr<CUIItem>(this));

    // Counted over the captions, not the values, since the captions are what the rows show.
    int32_t longest = 0;
    for (const TPair<UniString, UniString>& entry : m_entries)
        longest = std::max(longest, static_cast<int32_t>(entry.second.Length()));
    list->SetRowChars(longest);
    list->m_minRows = 1;
    list->m_visibleRows = m_visibleRows;
    list->PrecalculateSize();
    // Picking the entry that is already current must still reach OnControlValueChanged, because
    // that call closes the list. SetValue then simply returns false.
    list->m_notifySameValue = true;
    list->m_colorSwatches = m_colorValues;
    list->m_hint = m_hint;
    list->OnHintSet();

    // As wide as the list with the container's spacing around it: narrower,
    // the container would show a horizontal bar over the list's last row.
    container->PrecalculateSize();
    // With a parent the width is the parent's plus one arrow square: 200 + 24 = 224. A container
    // that prefers 240 would widen the window to 240.
    const float width = m_dropDownParent ? m_dropDownParent->m_renderSize.x + side : m_boxWidth;
    window->SetFixedWidth(std::max(width, container->m_preferredSize.x));
    SetFocus(false, true);
    window->SetModal(true);
    if (window->m_minSizeFromFont)
    {
        window->m_minSizeFromFont = false;
        window->SetNewVersion();
    }
    // A click that chose from the previous list leaves this true. Without the reset, the first
    // arrow step in the new list would count as a choice and close it.
    m_clickedInList = false;
}

void CUIControlComboBox::OnWindowLostFocus(Ptr<CUIWindow>)
{
    // Makes closing repeatable: a second call for the same list finds no window and tells the
    // observers nothing.
    if (!m_dropDownWindow)
        return;
    m_closedThisFrame = true;
    // The local pointer keeps the window reachable while the members are cleared. They are cleared
    // first so that a call coming back in from the steps below finds the list closed already.
    const Ptr<CUIWindow> window = m_dropDownWindow;
    m_dropDownWindow = Ptr<CUIWindow>();
    m_dropDownList = Ptr<CUIControlListBox>();
    window->SetModal(false);
    // Closing is often started by the list's own callback, so its window must outlive the current
    // call.
    window->DestroyLater();
    const Ptr<CUIControl> self(this);
    // Told last, so an observer that asks IsOpen gets false and may read the new value.
    for (uint32_t i = 0; i < m_observers.Count(); ++i)
        m_observers[i]->OnComboListClosed(self);
}

void CUIControlComboBox::OnControlMouseClicked(Ptr<CUIControl>, Vec2 position, bool)
{
    // Only a position inside the list's area counts. The mark stays set until the next opening,
    // and OnControlValueChanged needs it to take a change as a choice.
    if (m_dropDownList && m_dropDownList->IsPositionInsideList(position))
        m_clickedInList = true;
}

void CUIControlComboBox::OnControlValueChanged(Ptr<CUIControl>)
{
    // Moving through the list by keys changes the list's value without a click. The box keeps its
    // own value until a click or an accept key confirms.
    if (!m_dropDownList || !m_clickedInList)
        return;
    // The value has to be read before the closing, which clears m_dropDownList.
    SetValue(m_dropDownList->GetAsString());
    OnWindowLostFocus(m_dropDownWindow);
}

void CUIControlComboBox::OnControlCharEvent(Ptr<CUIControl>, int character)
{
    if (!m_dropDownList)
        return;
    // An accept key needs no earlier click. Characters that neither open nor close leave the list
    // as it is.
    if (IsOpenKey(character))
    {
        PlayComboSound(*this, GUISkinSoundListBoxClicked);
        SetValue(m_dropDownList->GetAsString());
        OnWindowLostFocus(m_dropDownWindow);
    }
    else if (IsCloseKey(character))
        OnWindowLostFocus(m_dropDownWindow);
}

void CUIControlComboBox::Destroy()
{
    // The members are cleared before the window goes, so an OnWindowLostFocus raised by its
    // teardown returns at once and no observer is told.
    const Ptr<CUIWindow> window = m_dropDownWindow;
    m_dropDownWindow = Ptr<CUIWindow>();
    m_dropDownList = Ptr<CUIControlListBox>();
    if (!window)
        return;
    // The box is being torn down, so the window must not hand the focus back to it.
    window->SetItemToLostFocus(Ptr<CUIItem>());
    window->SetModal(false);
    window->Destroy();
}

// --- Input on the box ---

bool CUIControlComboBox::OnMouseClicked(Vec2 position, bool down)
{
    CUIControl::OnMouseClicked(position, down);
    if (m_readOnly)
        return false;
    // Render sets m_boxTop relative to the item, so the position is compared in the same terms. In
    // an item 40 high with a side of 24, the band runs from 8 to 32, both ends included; presses
    // above or below it open nothing.
    const float side = BoxSide(GFontRender.GetFontHeight(GetSkinFont()));
    if (down && m_boxTop <= position.y && position.y <= m_boxTop + side)
        ListDropDown();
    return true;
}

bool CUIControlComboBox::OnCharEvent(int character)
{
    if (CUIControl::OnCharEvent(character))
        return true;
    if (m_readOnly)
        return false;
    if (IsOpenKey(character))
    {
        ListDropDown();
        return true;
    }
    // With no list open, the close keys are left unhandled for others to use.
    if (IsCloseKey(character) && m_dropDownWindow)
    {
        OnWindowLostFocus(m_dropDownWindow);
        return true;
    }
    return false;
}

bool CUIControlComboBox::OnKeyEvent(int key, bool down)
{
    if (CUIControl::OnKeyEvent(key, down))
        return true;
    if (m_readOnly || m_entries.Empty())
        return false;
    // A release steps nothing, so one press and release move by one entry.
    if (!down)
        return true;
    const bool forward = key == ComboKeys::ArrowDown || key == ComboKeys::ArrowRight;
    if (forward || key == ComboKeys::ArrowUp || key == ComboKeys::ArrowLeft)
    {
        PlayComboSound(*this, GUISkinSoundComboBoxClicked);
        Next(forward);
    }
    return true;
}

// --- Size and drawing ---

bool CUIControlComboBox::PrecalculateSize()
{
    // False tells that the sizes from the last computation still stand.
    if (m_sizeVersion == m_version)
        return false;
    m_sizeVersion = m_version;
    const Ptr<CUIWindowSkin>& skin = GetSkin();
    // Must come before BoxSide below, which reads this shared value.
    m_spacing = skin ? skin->m_padding : 0.0f;
    const String font = GetSkinFont();
    const float s = m_spacing;
    const float h = GFontRender.GetFontHeight(font);
    const float a = BoxSide(h);
    if (!m_showText)
    {
        m_preferredSize = m_minSize = Vec2(a, a);
        m_maxSize = Vec2(NoSize, NoSize);
        return true;
    }
    // The character limit caps how much of each caption is measured; a limit of 2 still measures
    // 4.
    const int32_t n = std::max(m_maxChars, MinMeasuredChars);
    const float g = GFontRender.GetFontMaxWidth(font);
    float t = static_cast<float>(n) * g;
    if (!m_colorValues)
    {
        // Captions are measured by their real width, cut to n characters, and never below four of
        // the widest character. Colour mode has no text to measure and keeps n times that width.
        t = MinMeasuredChars * g;
        for (const TPair<UniString, UniString>& entry : m_entries)
            t = std::max(t, UIFormsDrawing::TextWidth(entry.second.SubString(0, n), font));
    }
    // The 5 * s + h is the arrow square, 2 * s + h, plus 3 * s around the caption. With t 160, s 4
    // and h 16 the width is 160 + 20 + 16 = 196, and the height is 24.
    m_preferredSize = Vec2(std::max(t + 5.0f * s + h, m_minWidth), a);
    // Unless fixed, the box may shrink to four characters whatever its captions: with a character
    // width of 10, 40 + 36 = 76.
    m_minSize = m_fixedSize ? m_preferredSize : Vec2(std::max(m_minWidth, MinMeasuredChars * g + 5.0f * s + h), a);
    m_maxSize = m_fixedMaxSize ? m_preferredSize : Vec2(NoSize, NoSize);
    return true;
}

void CUIControlComboBox::Render(Vec2 position, Vec2 size, Rect* clip)
{
    CUIItem::Render(position, size, clip);
    if (!m_hasFocus)
        RefreshValue();
    // Read-only wins over focus here.
    const String& colourName = m_readOnly   ? GUIWindowColorPrimaryROComboBox
                               : m_hasFocus ? GUIWindowColorPrimaryFocus
                                            : GUIWindowColorPrimary;
    const unsigned c = MakeColor(GetSkinColor(colourName));
    const float h = GFontRender.GetFontHeight(GetSkinFont());
    const float a = BoxSide(h);
    const float captionWidth = size.x - a;
    // Kept relative to the item for OnMouseClicked, while m_boxPosition below is the drawn
    // position that OpenList places the window by.
    m_boxTop = (size.y - a) * 0.5f;
    const Vec2 p(position.x, position.y + m_boxTop);
    m_boxPosition = p;
    m_boxWidth = size.x;

    const Ptr<CUIWindowSkin>& skin = GetSkin();
    const unsigned primary = GetSkinColor(GUIWindowColorPrimary);
    const unsigned f = skin ? skin->MakeFocusColor(this, m_hasFocus, primary, false) : primary;
    // The result decides the rest of the drawing: when the skin draws the box, the focus fill, the
    // caption's outline and the line arrow are left out.
    const bool styled = RenderSkinStyle(SKIN_STYLE_NAME_COMBO_BOX_BG, p, Vec2(captionWidth, a), f);
    if (styled)
    {
        const Vec2 square(p.x + captionWidth, p.y);
        RenderSkinStyle(SKIN_STYLE_NAME_COMBO_BOX_ARROW_BG, square, Vec2(a, a), f);
        RenderSkinStyle(SKIN_STYLE_NAME_COMBO_BOX_ARROW_MARK, square, Vec2(a, a),
                        m_readOnly ? GetSkinColor(GUIWindowColorPrimaryROComboBox) : primary);
    }
    else if (m_hasFocus)
        UIFormsDrawing::Fill(GetSkinColor(GUIWindowColorFocus), p, p + size);
    if (m_showText)
        RenderCaption(p, captionWidth, h, c, styled);
    if (!styled)
        RenderArrow(p, captionWidth, a, h, c);
    m_closedThisFrame = false;
}

void CUIControlComboBox::RenderCaption(const Vec2& box, float captionWidth, float fontHeight, unsigned colour,
                                       bool styled)
{
    const float s = m_spacing;
    const String font = GetSkinFont();
    const UniString text = DisplayText(GetAsString());
    if (!styled)
        UIFormsDrawing::Outline(colour, box, box + Vec2(captionWidth, BoxSide(fontHeight)));
    if (m_colorValues)
    {
        // With s 4, a font height of 16 and a caption width of 172, the swatch runs from (6, 6) to
        // (166, 18) within the box.
        const Vec2 from = box + Vec2(s + ComboSwatchInset, s + ComboSwatchInset);
        const Vec2 to = box + Vec2(captionWidth - s - ComboSwatchInset, s + fontHeight - ComboSwatchInset);
        // The colour is read from the caption, not from the value, so in colour mode the captions
        // must be in "0x" form too.
        UIFormsDrawing::Fill(ColourValue(text), from, to);
        UIFormsDrawing::Outline(colour, from, to);
        return;
    }
    const Ptr<CUIWindowSkin>& skin = GetSkin();
    // A fraction of the font height: 0.1 moves a 16 high font down by 1.6.
    const float shift = skin ? skin->m_textShift : 0.0f;
    // The text starts s in from the left, so cutting it to captionWidth - s ends it at the arrow
    // square at the latest.
    UIFormsDrawing::Print(box + Vec2(s, s + shift * fontHeight), colour, CutToLength(text, captionWidth - s, font),
                          font);
}

void CUIControlComboBox::RenderArrow(const Vec2& box, float captionWidth, float side, float fontHeight, unsigned colour)
{
    const float s = m_spacing;
    const float x = box.x + captionWidth;
    UIFormsDrawing::Outline(colour, Vec2(x, box.y), Vec2(box.x + captionWidth + side, box.y + side));
    // A triangle pointing down, centred because s + h / 2 is half the side. With s 4 and h 16 its
    // corners within the square are (6, 6), (18, 6) and (12, 18).
    const Vec2 left(x + 1.5f * s, box.y + 1.5f * s);
    const Vec2 right(x + side - 1.5f * s, box.y + 1.5f * s);
    const Vec2 tip(x + s + 0.5f * fontHeight, box.y + side - 1.5f * s);
    // The ends are taken in pairs, one pair a side, so each corner appears twice to close the
    // triangle.
    const Vec2 ends[6] = {left, right, right, tip, tip, left};
    UIFormsDrawing::Segments(ends, 6, colour);
}
