#pragma once
// Stand-in for the rest of the UI toolkit core (windows, skins, forms manager
// helpers) until it is built, under the real names: the window skin's fields
// that items and containers read, a skin style that draws one filled quad
// and is recorded, and the static helpers of CUIForms. Its source also holds
// the item's base operations (focus, parent, skin look-ups, default drawing,
// the destruction queue) and the window's answers to its items. The toolkit's
// windows and skins replace this file and its source.
//
// Colour and style names are the globals of game/GlobalNames.h.
//
// Thread-safety: main thread only.

#include "core/base/DynArray.h"
#include "core/base/Map.h"
#include "core/base/Ptr.h"
#include "core/base/RefCounted.h"
#include "core/base/String.h"
#include "core/math/Vector.h"
#include "game/GlobalNames.h"

#include <cstdint>

class CUIWindowSkin;

// The look of windows and controls: colours, styles, fonts and spacing by
// name, shared by every window that uses it.
class CUIWindowSkin : public CRefCountedObject
{
public:
    // A named image style; standing in, it draws one filled quad in the
    // colour and records the call in its skin's m_drawnStyles.
    class CSkinStyle
    {
    public:
        bool Render(const Vec2& position, const Vec2& size, unsigned colour, Ptr<CUIWindowSkin> skin);

        String m_name;
    };

    // One drawing of a style, as recorded.
    struct SDrawnStyle
    {
        String m_name;
        Vec2 m_position;
        Vec2 m_size;
        unsigned m_colour;
    };

    const char* GetClassName() const override { return "CUIWindowSkin"; }

    // Draws the named style over the rectangle; false when the skin has no
    // style of that name.
    bool RenderStyle(String name, const Vec2& position, const Vec2& size, unsigned colour);
    // Adds (or finds) the style of that name.
    CSkinStyle& AddStyle(const String& name);

    TMap<String, unsigned> m_colors;
    String m_font;        // body font: GetSkinFont
    String m_font2;       // second font
    String m_captionFont; // third font: window captions
    float m_transparency = 1.0f;
    Vec2 m_windowSpacing{-1.0f, -1.0f}; // x = -1: m_spacing for both
    float m_spacing = 0.0f;             // the default spacing
    float m_containerSpacing = 0.0f;
    float m_scrollBarWidth = 16.0f; // scroll bars drawn without a style
    float m_scrollBarGap = 6.0f;    // between the content and a scroll bar
    float m_textShift = 0.0f;       // fraction of the font height added below text
    TMap<String, CSkinStyle> m_styles;

    TDynArray<SDrawnStyle> m_drawnStyles; // every style drawn, in order
};

// Static helpers of the toolkit.
class CUIForms
{
public:
    // The skin's spacing; with no skin, that of the forms manager's default
    // skin.
    static float DefaultSpacing(Ptr<CUIWindowSkin> skin);
    // (x, viewport height - y), x and y floored first when snap is set.
    static Vec2 GlobalToViewportPosition(const Vec2& position, bool snap);
    // A box of size placed between start and end by the alignment word: 4
    // right, 2 centre, 4096 bottom, 2048 middle.
    static Vec2 AlignedPosition(int flags, const Vec2& start, const Vec2& end, const Vec2& size);
};

// Whether the point lies in the rectangle, edges included; a negative size
// extends it the other way.
bool PosInsideRect(const Vec2& point, const Vec2& position, const Vec2& size);
