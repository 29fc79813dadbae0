#pragma once
// Stand-in for the concrete UI controls until they are built, under the
// real names: the label and the button with the fields their constructors
// set and the settings the tree and the menus write, the line edit's
// allowed characters and maximum length, and the list box's descriptions.
// Nothing here draws or takes input. The controls subsystem replaces this
// file and keeps the constructors' order of set-up, SetFont,
// SetValueAndColor and SetValueDesc.
//
// Thread-safety: main thread.

#include "core/base/Map.h"
#include "core/base/String.h"
#include "core/base/UniString.h"
#include "core/math/Vector.h"
#include "core/messaging/EventListener.h"
#include "engine/ui/UIControlStandIn.h"

#include <cstdint>

class CUIControlLabel : public CUIControl
{
public:
    // Callers that want no image limit and no tint pass (99999, 99999) and
    // 0xFFFFFFFF.
    CUIControlLabel(const UniString& text, const String& image, const Vec2& imageMaxSize, unsigned imageColor,
                    const String& atlas);

    const char* GetClassName() const override { return "CUIControlLabel"; }
    String GetControlType() override;
    bool AllowFocus() override { return m_focusable; }
    // Sizes from the text in the label's font (the skin's when empty) and
    // the margin: one line, no wrapping.
    bool PrecalculateSize() override;

    // The defaults: sort group 39, no own margin, no background, not
    // focusable.
    void Init();
    // Nothing for an empty name; recorded otherwise.
    void SetAtlas(const String& atlas);
    // Nothing for a slot above 1 or an unchanged name.
    void SetImage(const String& name, int slot);
    void SetComment(const UniString& comment) { m_comment = comment; }
    // A new font name marks the label changed.
    void SetFont(const String& fontName);
    void SetValueAndColor(const UniString& text, unsigned color);
    void SetTextColor(unsigned color);
    void SetBackgroundColor(unsigned color);
    // Own margin; a different one marks the label changed.
    void SetMargin(float margin);
    void SetWidthChars(int32_t chars);
    void SetFocusable(bool focusable) { m_focusable = focusable; }

    // --- Fields ---
    bool m_ownTextColor = false;
    unsigned m_textColor = 0;
    int32_t m_align = 1; // EUA_Left
    int32_t m_widthChars = -1;
    String m_images[2];
    bool m_texturesLoaded = false;
    unsigned m_imageColor;
    Vec2 m_imageMaxSize;
    String m_font;
    UniString m_otherText;
    String m_name;
    int32_t m_sortGroup = 0;
    float m_margin = 0.0f;
    bool m_ownMargin = false;
    bool m_hasBackground = false;
    unsigned m_backgroundColor = 0;
    bool m_focusable = false;
    UniString m_comment;
    String m_atlas;
    int32_t m_imageLoads = 0; // reloads of the images, as recorded
};

class CUIControlButton : public CUIControl, public IEventListener
{
public:
    // A caption width limit of this many font heights means no maximum.
    static constexpr float NoMaximumWidth = 9999.0f;

    CUIControlButton(const UniString& caption, bool toggle);

    const char* GetClassName() const override { return "CUIControlButton"; }
    String GetControlType() override;
    bool ProcessEvent(String, void*, int, float) override { return true; }
    void OnReadOnlyChanged() override { ++m_readOnlyChanges; }

    // --- Fields ---
    float m_margin = 4.0f;
    bool m_ownMargin = false;
    float m_maxCaptionWidth = NoMaximumWidth;
    float m_minCaptionWidth = 0.0f;
    bool m_pressed = false;
    bool m_toggle;
    String m_image;
    String m_imageHover;
    String m_imagePressed;
    TDynArray<String> m_imageList;
    bool m_shrinkCaption = true;
    bool m_minIsPreferred = false;
    float m_hoverScale = 1.0f;
    String m_style; // a skin style of its own; empty: the skin's button
    int32_t m_readOnlyChanges = 0;
};

class CUIControlLineEdit : public CUIControl
{
public:
    CUIControlLineEdit()
        : CUIControl(VALUE_TYPE_STRING)
    {
    }
    const char* GetClassName() const override { return "CUIControlLineEdit"; }
    String GetControlType() override;

    UniString m_allowedChars; // empty: any
    int32_t m_maxLength = -1; // -1: no limit
};

class CUIControlListBox : public CUIControl
{
public:
    CUIControlListBox()
        : CUIControl(VALUE_TYPE_STRING)
    {
    }
    const char* GetClassName() const override { return "CUIControlListBox"; }
    String GetControlType() override;

    // Stores the description also for a value not listed yet; marks
    // nothing.
    void SetValueDesc(const UniString& value, const UniString& description);

    TMap<UniString, UniString> m_descriptions;
};
