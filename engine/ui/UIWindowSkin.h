#pragma once
// CUIWindowSkin: the look of windows and controls, shared by reference:
// named colours (0xAARRGGBB; a missing one reads 0 and is added), named
// sounds, six font names, spacing and size values, the drop shadow, the
// focus pulse, and named image styles that draw stretchable bars and frames
// from loose textures or from a Vuriviru atlas through the line renderer
// (sort group 39, global UI pixels converted to viewport pixels unrounded).
//
// Colour, style and sound names are the globals of game/GlobalNames.h.
//
// Thread-safety: main thread only; the reference count is Ptr's.

#include "core/base/DynArray.h"
#include "core/base/Map.h"
#include "core/base/Ptr.h"
#include "core/base/RefCounted.h"
#include "core/base/String.h"
#include "core/math/Vector.h"
#include "engine/resource/UIImageInfo.h"
#include "engine/vuriviru/VuriviruManager.h"

#include <algorithm>
#include <cstdint>

// The skin's named colours by index, for the drawing path: each is looked
// up by its name once and read through its place in the colour map after,
// until the map's colours are added to or removed.
enum ESkinColour : uint8_t
{
    SKIN_COLOUR_PRIMARY,
    SKIN_COLOUR_PRIMARY_FOCUS,
    SKIN_COLOUR_PRIMARY_RO,
    SKIN_COLOUR_PRIMARY_RO_COMBO_BOX,
    SKIN_COLOUR_PRIMARY_RO_LIST_BOX,
    SKIN_COLOUR_FOCUS,
    SKIN_COLOUR_CURSOR,
    SKIN_COLOUR_SELECTION,
    SKIN_COLOUR_WINDOW_BORDER,
    SKIN_COLOUR_WINDOW_TOP,
    SKIN_COLOUR_WINDOW_INSIDE,
    SKIN_COLOUR_COMBO_BACKGROUND,
    SKIN_COLOUR_BUTTON_BORDER,
    SKIN_COLOUR_BUTTON_BORDER_RO,
    SKIN_COLOUR_BUTTON_BACKGROUND,
    SKIN_COLOUR_COUNT
};

// The skin's named image styles by index, for the drawing path: each is
// looked up by its name once and read through its place in the style map
// after (a missing one as missing), until the map's styles are added to or
// removed. "empty" is no style: it is what an item names to draw none.
enum ESkinStyleName : uint8_t
{
    SKIN_STYLE_NAME_LABEL,
    SKIN_STYLE_NAME_IMAGE_FRAME,
    SKIN_STYLE_NAME_LIST_BOX,
    SKIN_STYLE_NAME_HINT_BG,
    SKIN_STYLE_NAME_SCROLL_VERTICAL_BG,
    SKIN_STYLE_NAME_SCROLL_VERTICAL_BUTTON,
    SKIN_STYLE_NAME_SCROLL_HORIZONTAL_BG,
    SKIN_STYLE_NAME_SCROLL_HORIZONTAL_BUTTON,
    SKIN_STYLE_NAME_BUTTON_MENU,
    SKIN_STYLE_NAME_BUTTON_LIGHT,
    SKIN_STYLE_NAME_BUTTON_HEAVY,
    SKIN_STYLE_NAME_COMBO_BOX_BG,
    SKIN_STYLE_NAME_COMBO_BOX_ARROW_BG,
    SKIN_STYLE_NAME_COMBO_BOX_ARROW_MARK,
    SKIN_STYLE_NAME_COMBO_BOX_DROP_DOWN,
    SKIN_STYLE_NAME_SLIDER_BG,
    SKIN_STYLE_NAME_SLIDER_BUTTON,
    SKIN_STYLE_NAME_TEXT_EDIT,
    SKIN_STYLE_NAME_CHECK_BOX_BG,
    SKIN_STYLE_NAME_CHECK_BOX_MARK,
    SKIN_STYLE_NAME_WINDOW_SEPARATOR,
    SKIN_STYLE_NAME_DIALOG_SEPARATOR,
    SKIN_STYLE_NAME_COUNT
};

class CUIWindowSkin : public CRefCountedObject
{
public:
    enum ESkinStyleType : int
    {
        SKIN_STYLE_NONE = 0,
        SKIN_STYLE_SINGLE = 1,      // image 0 over the whole rectangle
        SKIN_STYLE_VERTICAL3 = 2,   // top cap, stretched middle, bottom cap
        SKIN_STYLE_HORIZONTAL3 = 3, // left cap, stretched centre, right cap
        SKIN_STYLE_FRAME8 = 4,      // rows of 3, 2 and 3 images, no centre
        SKIN_STYLE_FRAME9 = 5       // rows of 3, each left, centre, right
    };

    // One image style. Images from loose textures hold a reference to their
    // texture; images cut from an atlas hold none.
    class CSkinStyle
    {
    public:
        CSkinStyle() = default;
        ~CSkinStyle() { Clear(); }
        // A copy takes its own references to the textures.
        CSkinStyle(const CSkinStyle& other);
        CSkinStyle& operator=(const CSkinStyle& other);

        // Type 0, no images (capacity kept), no atlas; texture references go.
        void Clear();
        // Appends the image of that name from the atlas or as a texture
        // file; a name that cannot be found is logged and skipped.
        void AddTexture(String name);
        // AddTexture on each name; empty names add nothing.
        CSkinStyle& AddTextures(String a, String b, String c, String d, String e);
        // Draws the style tinted by colour; false when it drew nothing (type
        // 0 or unknown, or fewer images than the type needs).
        bool Render(const Vec2& position, const Vec2& size, unsigned colour, Ptr<CUIWindowSkin> skin);

        VuriviruAtlasPtr m_atlas;
        ESkinStyleType m_type = SKIN_STYLE_NONE;
        TDynArray<CUIImageInfo> m_images;
    };

    CUIWindowSkin() = default;
    const char* GetClassName() const override { return "CUIWindowSkin"; }

    // The style of that name, emptied and given the type and the skin's
    // current atlas; it lives as long as the skin.
    CSkinStyle& CreateStyle(String name, ESkinStyleType type);
    // The atlas for the styles created from now on; false (and no atlas)
    // when there is none of that name.
    bool SetAtlas(String name);
    // Draws the named style; false when there is none or it drew nothing.
    bool RenderStyle(String name, const Vec2& position, const Vec2& size, unsigned colour);
    // The same for a style by index, without the look-up by name while the
    // style map keeps its styles.
    bool RenderStyle(ESkinStyleName style, const Vec2& position, const Vec2& size, unsigned colour);
    // The style by index; null when the skin has none of that name.
    CSkinStyle* FindStyle(ESkinStyleName style);
    // The name of a style by index.
    static const String& StyleName(ESkinStyleName style);
    // Starts the named sound and forgets it; nothing without a sound engine,
    // an entry, or with an empty one.
    void PlaySound(String name);
    // The colour of that name; a missing one reads 0 and is added.
    unsigned GetColor(const String& name);
    // The same for a colour by index, without the look-up by name while the
    // colour map keeps its colours.
    unsigned GetColor(ESkinColour colour);
    // The name of a colour by index.
    static const String& ColourName(ESkinColour colour);
    // The "Focus" colour with the pulse's alpha.
    unsigned GetFocusColor(void* owner);
    // The colour pulsing toward "Focus" (or only in alpha) while focused and
    // the menus are driven by keyboard or gamepad; else unchanged.
    unsigned MakeFocusColor(void* owner, bool focused, unsigned colour, bool alphaOnly);

    VuriviruAtlasPtr m_atlas;
    bool m_plainControls = true;
    TMap<String, unsigned> m_colors;
    String m_font;        // body font: GetSkinFont
    String m_font2;       // descriptions
    String m_captionFont; // window captions
    String m_font4;
    String m_font5;
    String m_hintFont;
    float m_transparency = 0.0f; // alpha factor of windows without the focus
    float m_contentGapScale = 0.0f;
    Vec2 m_windowSpacing{-1.0f, 0.0f}; // x = -1: m_spacing for both
    String m_windowVuriviru;
    bool m_drawWindowBorder = true;
    int m_captionAlign = 1; // 2 centres captions
    TMap<String, String> m_sounds;
    float m_spacing = 0.0f; // the default spacing
    float m_containerSpacing = 0.0f;
    float m_scrollBarWidth = 0.0f; // scroll bars drawn without a style
    float m_scrollBarGap = 0.0f;   // between the content and a scroll bar
    float m_padding = 0.0f;        // control padding; part of a frame's row height
    bool m_shadow = false;
    Vec2 m_shadowOffset{0.0f, 0.0f};
    float m_shadowAlpha = 0.0f;
    float m_hoverZoom = 1.0f;
    float m_textShift = 0.0f; // in units of the font height
    TMap<String, CSkinStyle> m_styles;
    int m_styleMode = 1;
    float m_focusPulseSpeed = 1.0f; // radians per second
    void* m_focusOwner = nullptr;   // identity only
    float m_focusStartTime = 0.0f;  // real time of the owner's start

private:
    // Each indexed colour's place in m_colors and the map's modification
    // counter when it was found. A copy of the skin finds them again in its
    // own map.
    struct SColourSlots
    {
        SColourSlots() = default;
        SColourSlots(const SColourSlots&) {}
        SColourSlots& operator=(const SColourSlots&)
        {
            std::fill(m_places, m_places + SKIN_COLOUR_COUNT, nullptr);
            return *this;
        }
        unsigned* m_places[SKIN_COLOUR_COUNT] = {};
        uint32_t m_stamps[SKIN_COLOUR_COUNT] = {};
    };
    SColourSlots m_colourSlots;

    // Each indexed style's place in m_styles (null: none of that name) and
    // the map's modification counter when it was looked up (0: never; the
    // counter starts at 1). A copy of the skin looks them up again.
    struct SStyleSlots
    {
        SStyleSlots() = default;
        SStyleSlots(const SStyleSlots&) {}
        SStyleSlots& operator=(const SStyleSlots&)
        {
            std::fill(m_stamps, m_stamps + SKIN_STYLE_NAME_COUNT, 0u);
            return *this;
        }
        CSkinStyle* m_places[SKIN_STYLE_NAME_COUNT] = {};
        uint32_t m_stamps[SKIN_STYLE_NAME_COUNT] = {};
    };
    SStyleSlots m_styleSlots;

    // The pulse's 0..1 for owner, restarting it for a new owner.
    float FocusPulse(void* owner);
    // The "Focus" colour, added as 0 when missing.
    unsigned FocusColour();
};

// One row of three images (left cap, stretched centre, right cap) or two
// (caps only, centre false) from images[first]. A cap width left <= 0 (or
// right) is computed from its image's aspect at the row's height and kept.
void RenderHorizontalSkinStyle(const TDynArray<CUIImageInfo>& images, int first, const Vec2& position, const Vec2& size,
                               unsigned colour, float& left, float& right, bool centre);
