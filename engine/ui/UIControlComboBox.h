#pragma once
// CUIControlComboBox: the drop-down choice control. It shows the caption of
// its string value in a box with an arrow square at its right; the arrow
// keys step through the choosable entries, and a click, Enter, Space or the
// pad's accept key opens a list of all entries (a CUIControlListBox in drop-
// down mode) in a borderless modal window right below the box. A choice in
// the list, Enter or Space sets the value and closes it; Escape, the pad's
// back key or a press outside the list (the box included) closes it keeping
// the value. In colour mode the values are "0x" colours, matched without
// regard to case and shown as swatches.
//
// Ownership: the window and its list are built anew at each opening and
// queued for destruction at each closing (DestroyLater); the combo box is
// the window's observer and the list's, and the window gives the focus back
// to it when it goes. A closing marks the frame, so that the press that
// closed the list does not open it again before the box is next drawn.
// Destroy closes an open list at once, telling no observer and leaving the
// item's own links as they are.
//
// The spacing is one value for all combo boxes: the last size computation
// sets it from its skin. Values should be distinct (the first match wins)
// and every disabled value an entry's. Nothing is logged.
// Thread-safety: main thread only.

#include "core/base/DynArray.h"
#include "core/base/Map.h"
#include "core/base/Pair.h"
#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "core/base/UniString.h"
#include "core/math/Vector.h"
#include "engine/ui/UIControl.h"
#include "engine/ui/UIControlListBox.h"
#include "engine/ui/UIItemObserver.h"

#include <cstdint>

class CUIWindow;

class CUIControlComboBox : public CUIControl, public CUIWindowObserver, public CUIItemObserver
{
public:
    // Lists of values show each value as its own caption; a String value
    // or list is widened.
    explicit CUIControlComboBox(const UniString& value);
    CUIControlComboBox(const TDynArray<UniString>& values, const UniString& value);
    CUIControlComboBox(const TUIValueCaptions& entries, const UniString& value);
    explicit CUIControlComboBox(const String& value);
    CUIControlComboBox(const TDynArray<String>& values, const String& value);
    CUIControlComboBox(const TDynArray<TPair<String, String>>& entries, const String& value);

    // --- Virtual operations ---
    void Destroy() override;
    const char* GetClassName() const override { return "CUIControlComboBox"; }
    String GetControlType() override;
    // Enter, Space and the pad's accept key open or close the list;
    // Escape and the pad's back key close an open one.
    bool OnCharEvent(int character) override;
    // The arrows step through the choosable entries.
    bool OnKeyEvent(int key, bool down) override;
    // A press in the box's band opens or closes the list.
    bool OnMouseClicked(Vec2 position, bool down) override;
    // Closes an open list: the forms manager's press outside, the window's
    // lost focus, and the combo box's own closings.
    void OnWindowLostFocus(Ptr<CUIWindow> window) override;
    // A choice in the list after a press in it sets the value and closes.
    void OnControlValueChanged(Ptr<CUIControl> control) override;
    void OnControlMouseClicked(Ptr<CUIControl> control, Vec2 position, bool down) override;
    void OnControlCharEvent(Ptr<CUIControl> control, int character) override;
    bool AllowFocus() override { return m_focusable && !m_readOnly; }
    bool PrecalculateSize() override;
    void Render(Vec2 position, Vec2 size, Rect* clip) override;

    // --- Operations ---
    // Back to the defaults of the parent, focus, widths and colour mode.
    void Init();
    // Replaces the entries and marks the size; the value stays.
    void SetValuesList(const TDynArray<UniString>& values);
    void SetValuesList(const TDynArray<String>& values);
    void SetValuesList(const TUIValueCaptions& entries);
    void SetValuesList(const TDynArray<TPair<String, String>>& entries);
    // False for the current value; the value need not be an entry's.
    bool SetValue(const UniString& value);
    // The next or previous choosable entry, wrapping; from a value no entry
    // has, the first or the last.
    void Next(bool forward);
    // Opens the list, or closes it when it is open or closed in this frame.
    void ListDropDown();
    // The list is placed and sized after this item instead of the box.
    void SetDropDownParent(Ptr<CUIItem> parent);
    bool IsOpen() const { return bool(m_dropDownWindow); }

    // Layout settings: a change marks the size of the item and its
    // ancestors.
    void SetMaxChars(int32_t maxChars);
    void SetMinWidth(float minWidth);
    void SetFixedSize(bool fixed);
    void SetFixedMaxSize(bool fixed);
    void SetShowText(bool show);

    // --- Members, in declaration order ---
    TUIValueCaptions m_entries;
    TUIValueSet m_disabledValues;
    TMap<UniString, UniString> m_descriptions;
    int32_t m_visibleRows = 4;
    int32_t m_maxChars = 16;
    Vec2 m_boxPosition{0.0f, 0.0f};
    Ptr<CUIItem> m_dropDownParent;
    float m_boxTop = 0.0f;
    float m_boxWidth = 0.0f;
    float m_minWidth = 0.0f;
    bool m_fixedSize = false;
    bool m_focusable = true;
    bool m_fixedMaxSize = false;
    Ptr<CUIWindow> m_dropDownWindow;
    Ptr<CUIControlListBox> m_dropDownList;
    bool m_clickedInList = false;
    bool m_closedThisFrame = false;
    bool m_showText = true;
    bool m_colorValues = false;
    static float m_spacing;

private:
    // The side of the arrow square (and the box's height).
    static float BoxSide(float fontHeight) { return 2.0f * m_spacing + fontHeight; }
    // The caption shown for the value: an entry's, else the value itself.
    UniString DisplayText(const UniString& value) const;
    // Builds the window and its list below the box.
    void OpenList();
    // Box, arrow square, caption or swatch; styled tells whether the skin
    // drew the box.
    void RenderCaption(const Vec2& box, float captionWidth, float fontHeight, unsigned colour, bool styled);
    void RenderArrow(const Vec2& box, float captionWidth, float side, float fontHeight, unsigned colour);
    // Marks the size when a layout setting changes.
    template <class T>
    void SetLayout(T& field, T value)
    {
        if (field == value)
            return;
        field = value;
        SetNewVersion();
    }
};
