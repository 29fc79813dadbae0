// The window skin: styles and their drawing, the atlas, sounds and the focus
// pulse (see UIWindowSkin.h).
#include "engine/ui/UIWindowSkin.h"

#include "core/log/Log.h"
#include "engine/console/CVar.h"
#include "engine/render/RenderHost.h"
#include "engine/render/SortGroups.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/TextureRes.h"
#include "engine/sound/SoundEngine.h"
#include "engine/ui/UIForms.h"
#include "engine/ui/UIMenus.h"
#include "engine/ui/UIVars.h"
#include "engine/visibility/LineRender.h"
#include "game/GlobalNames.h"

#include <cmath>

namespace
{
constexpr ESortGroup SkinSortGroup = SG_HUD3;
// Opaque cyan, read as 0xAARRGGBB.
constexpr unsigned DebugOutline = 0xFF00FFFFu;

// Both axes must be positive. A zero on either one leaves nothing to draw, and in AspectExtent it
// would become a divisor.
bool HasExtent(const CUIImageInfo& image) { return image.m_size.x > 0.0f && image.m_size.y > 0.0f; }

// The image from a to b (global UI pixels); an image without extent is
// skipped.
void DrawPiece(const CUIImageInfo& image, unsigned colour, const Vec2& a, const Vec2& b)
{
    if (!HasExtent(image))
        return;
    // The two corners are converted independently. Neighbouring pieces are given the same shared
    // edge in global pixels, so that edge converts to the same viewport value for both and no seam
    // opens between them.
    GLineRender.DrawQuad2DWithUV(image.m_texture, colour, CUIForms::GlobalToViewportPosition(a, false),
                                 CUIForms::GlobalToViewportPosition(b, false), image.m_uvMin, image.m_uvMax,
                                 SkinSortGroup);
}

void DrawDebugOutline(const Vec2& position, const Vec2& size)
{
    if (VDebugUIForms.GetInt() == 0)
        return;
    GLineRender.DrawRect2D(DebugOutline, CUIForms::GlobalToViewportPosition(position, false),
                           CUIForms::GlobalToViewportPosition(position + size, false), SkinSortGroup);
}

// The extent along one axis that keeps the image's aspect at the other
// axis's extent; 0 for an image without extent.
float AspectExtent(float across, float along, float other)
{
    // For example, a 16x64 cap in a row 32 high gets 32 * 16 / 64 = 8 pixels of width. The test on
    // other also keeps the division from meeting a zero.
    return along > 0.0f && other > 0.0f ? across * along / other : 0.0f;
}

// Only logs. The empty image stays in the list, because Render picks images by position and
// removing one would shift all those after it.
void WarnIfEmpty(const CUIImageInfo& image, const String& name)
{
    if (!HasExtent(image))
        GLogSystem.PrintF(nullptr, LOG_ERROR, "CUIWindowSkin::CSkinStyle: texture %s has no size and is not drawn\n",
                          name.c_str());
}
} // namespace

// --- Styles ---

CUIWindowSkin::CSkinStyle::CSkinStyle(const CSkinStyle& other)
    : m_atlas(other.m_atlas)
    , m_type(other.m_type)
    , m_images(other.m_images)
{
    for (CUIImageInfo& image : m_images)
    {
        // m_flag marks an image cut from an atlas, which holds no reference. The array copy
        // duplicated only the pointers, so each loose texture needs one more reference to balance
        // the RemoveRef in this copy's own Clear.
        if (!image.m_flag && image.m_texture)
            image.m_texture->AddRef(true, 0);
    }
}

CUIWindowSkin::CSkinStyle& CUIWindowSkin::CSkinStyle::operator=(const CSkinStyle& other)
{
    if (this != &other)
    {
        // The copy holds references of its own before Clear releases the old ones, so a texture
        // used by both styles cannot lose its last reference in between. The copy gives its
        // references back at the end of this block, which is why the loop below takes another set.
        CSkinStyle copy(other);
        Clear();
        m_atlas = copy.m_atlas;
        m_type = copy.m_type;
        for (const CUIImageInfo& image : copy.m_images)
        {
            if (!image.m_flag && image.m_texture)
                image.m_texture->AddRef(true, 0);
            m_images.PushBack(image);
        }
    }
    return *this;
}

void CUIWindowSkin::CSkinStyle::Clear()
{
    m_type = SKIN_STYLE_NONE;
    for (CUIImageInfo& image : m_images)
    {
        // The test must match the one used when references are taken. Releasing an atlas image
        // here would drop a reference this style never took.
        if (!image.m_flag && image.m_texture)
            image.m_texture->RemoveRef(0);
    }
    m_images.Clear();
    // Let go after the images, since those cut from the atlas point at its texture without holding
    // it.
    m_atlas = nullptr;
}

// The position in m_images decides which part of a bar or frame an image becomes. A name that is
// empty or not found appends nothing, so later images move down one place and the style may end up
// short. A nine-image frame with one texture missing holds 8 images, and Render then returns
// false.
void CUIWindowSkin::CSkinStyle::AddTexture(String name)
{
    if (name.IsEmpty())
        return;
    if (m_atlas)
    {
        // With an atlas set, the name is looked up there only; there is no fall back to a loose
        // texture file.
        const CVuriviruAtlas::CAtlasEntry* entry = m_atlas->FindEntry(name);
        if (!entry)
        {
            GLogSystem.PrintF(nullptr, LOG_ERROR,
                              "CUIWindowSkin::CSkinStyle: cannot open texture: %s in defined atlas %s\n", name.c_str(),
                              m_atlas->m_name.c_str());
            return;
        }
        // The entry stores a UV origin and a size, while the image wants two corners, hence the
        // sum. The final true sets the flag that keeps this image out of the reference counting.
        m_images.PushBack(
            CUIImageInfo(m_atlas->m_texture, entry->m_pixelSize, entry->m_uv, entry->m_uv + entry->m_uvSize, true));
        WarnIfEmpty(m_images[m_images.Count() - 1], name);
        return;
    }
    CTextureRes* texture = GTexRes.GetRes(name, 0);
    if (!texture)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "CUIWindowSkin::CSkinStyle: cannot open texture: %s\n", name.c_str());
        return;
    }
    // A default resource stands for a texture that could not be loaded. It is treated as not
    // found, and the reference GetRes gave is returned because no image will keep it.
    if (GTexRes.IsDefaultRes(texture))
    {
        texture->RemoveRef(0);
        GLogSystem.PrintF(nullptr, LOG_ERROR, "CUIWindowSkin::CSkinStyle: cannot open texture: %s\n", name.c_str());
        return;
    }
    // No AddRef here: the reference from GetRes passes to the image, and Clear releases it.
    m_images.PushBack(CUIImageInfo(texture));
    WarnIfEmpty(m_images[m_images.Count() - 1], name);
}

// The argument order becomes the image order. Returning the style lets calls be chained for more
// than five images: a nine-image frame takes five names, then four and an empty one.
CUIWindowSkin::CSkinStyle& CUIWindowSkin::CSkinStyle::AddTextures(String a, String b, String c, String d, String e)
{
    AddTexture(a);
    AddTexture(b);
    AddTexture(c);
    AddTexture(d);
    AddTexture(e);
    return *this;
}

// left and right are both input and output, so a frame can size its caps in one row and pass the
// widths to the next, keeping the columns aligned. A width still at 0, from an empty image or a
// row of no height, counts as unset and is computed again by the next row.
void RenderHorizontalSkinStyle(const TDynArray<CUIImageInfo>& images, int first, const Vec2& p, const Vec2& s,
                               unsigned colour, float& left, float& right, bool centre)
{
    DrawDebugOutline(p, s);
    const CUIImageInfo& leftImage = images[first];
    // Without a centre the right cap directly follows the left one, as in the middle row of an
    // eight-image frame.
    const CUIImageInfo& rightImage = images[centre ? first + 2 : first + 1];
    if (left <= 0.0f)
        left = AspectExtent(s.y, leftImage.m_size.x, leftImage.m_size.y);
    if (right <= 0.0f)
        right = AspectExtent(s.y, rightImage.m_size.x, rightImage.m_size.y);
    DrawPiece(leftImage, colour, p, Vec2(p.x + left, p.y + s.y));
    // When the caps fill the row there is no room for a centre, and its left edge would lie at or
    // beyond its right one.
    if (centre && s.x > left + right)
        DrawPiece(images[first + 1], colour, Vec2(p.x + left, p.y), Vec2(p.x + s.x - right, p.y + s.y));
    DrawPiece(rightImage, colour, Vec2(p.x + s.x - right, p.y), p + s);
}

bool CUIWindowSkin::CSkinStyle::Render(const Vec2& p, const Vec2& s, unsigned colour, Ptr<CUIWindowSkin> skin)
{
    const uint32_t count = m_images.Count();
    switch (m_type)
    {
        case SKIN_STYLE_SINGLE:
            if (count < 1)
                return false;
            DrawDebugOutline(p, s);
            DrawPiece(m_images[0], colour, p, p + s);
            return true;
        case SKIN_STYLE_VERTICAL3:
        {
            if (count < 3)
                return false;
            // Caps keep their aspect at the full width: a 64x16 cap drawn 32 wide is 32 * 16 / 64
            // = 8 high. The middle gets the height that remains.
            const float top = AspectExtent(s.x, m_images[0].m_size.y, m_images[0].m_size.x);
            const float bottom = AspectExtent(s.x, m_images[2].m_size.y, m_images[2].m_size.x);
            DrawPiece(m_images[0], colour, p, Vec2(p.x + s.x, p.y + top));
            if (s.y > top + bottom)
                DrawPiece(m_images[1], colour, Vec2(p.x, p.y + top), Vec2(p.x + s.x, p.y + s.y - bottom));
            DrawPiece(m_images[2], colour, Vec2(p.x, p.y + s.y - bottom), p + s);
            return true;
        }
        case SKIN_STYLE_HORIZONTAL3:
        {
            if (count < 3)
                return false;
            float left = -1.0f, right = -1.0f;
            RenderHorizontalSkinStyle(m_images, 0, p, s, colour, left, right, true);
            return true;
        }
        case SKIN_STYLE_FRAME8:
        case SKIN_STYLE_FRAME9:
        {
            const bool nine = m_type == SKIN_STYLE_FRAME9;
            if (count < (nine ? 9u : 8u))
                return false;
            // Top and bottom rows are one text line plus padding above and below. With padding 4
            // and a font height of 16 a row is 24, so a frame 100 high keeps 52 for the middle.
            // Without a skin the rows have no height and the middle takes everything.
            float row = skin ? 2.0f * skin->m_padding + GFontRender.GetFontHeight(skin->m_font) : 0.0f;
            // A frame too low for two full rows is split in half. At height 40 the rows shrink
            // from 24 to 20, and the middle, now 0, is skipped below.
            if (s.y < 2.0f * row)
                row = 0.5f * s.y;
            float left = -1.0f, right = -1.0f;
            RenderHorizontalSkinStyle(m_images, 0, p, Vec2(s.x, row), colour, left, right, true);
            if (s.y - 2.0f * row > 0.0f)
                RenderHorizontalSkinStyle(m_images, 3, Vec2(p.x, p.y + row), Vec2(s.x, s.y - 2.0f * row), colour, left,
                                          right, nine);
            // The bottom row starts after 3 + 3 images with a centre, or 3 + 2 without one.
            RenderHorizontalSkinStyle(m_images, nine ? 6 : 5, Vec2(p.x, p.y + s.y - row), Vec2(s.x, row), colour, left,
                                      right, true);
            return true;
        }
        default: return false;
    }
}

// --- Skin ---

CUIWindowSkin::CSkinStyle& CUIWindowSkin::CreateStyle(String name, ESkinStyleType type)
{
    // Adds the style or finds the existing one. An existing one is reset in place, so pointers
    // cached by FindStyle stay valid and show the new content.
    CSkinStyle& style = m_styles[name];
    style.Clear();
    style.m_type = type;
    style.m_atlas = m_atlas;
    return style;
}

bool CUIWindowSkin::SetAtlas(String name)
{
    // The result is stored even when null, so after a failure new styles load loose textures.
    // Styles already created keep the atlas they were given.
    m_atlas = GVuriviruManager.GetAtlas(name);
    if (m_atlas)
        return true;
    GLogSystem.PrintF(nullptr, LOG_ERROR, "CUIWindowSkin: cannot create atlas %s\n", name.c_str());
    return false;
}

// RenderStyle is with the container, the first to draw styles by name.

void CUIWindowSkin::PlaySound(String name)
{
    // Find rather than the index operator, so asking for an unknown sound does not add an entry.
    const TMap<String, String>::ElementType* sound = m_sounds.Find(name);
    if (!sound || sound->second.IsEmpty())
        return;
    GSoundEngine->PlayAndForget(sound->second.c_str(), nullptr, false, false);
}

// Only one owner is remembered, and a different one restarts the pulse at 0. It should therefore
// be asked for just the one element that has the focus.
float CUIWindowSkin::FocusPulse(void* owner)
{
    const float now = RenderHost().GetClocks().m_realTime;
    if (owner != m_focusOwner)
    {
        m_focusOwner = owner;
        m_focusStartTime = now;
    }
    // Starts at 0, reaches 1 when elapsed time times speed is pi, and is back at 0 at two pi. At
    // speed 1 a full cycle takes about 6.3 seconds.
    return 0.5f - 0.5f * std::cos((now - m_focusStartTime) * m_focusPulseSpeed);
}

unsigned CUIWindowSkin::GetColor(const String& name)
{
    // Found without the insertion walk; a missing colour is added as 0.
    if (const TMap<String, unsigned>::ElementType* found = m_colors.Find(name))
        return found->second;
    return m_colors[name];
}

const String& CUIWindowSkin::ColourName(ESkinColour colour)
{
    // The order must follow ESkinColour, and a name left out at the end would be a null pointer.
    // Holding addresses instead of copies means the strings are not read until a name is asked
    // for.
    static const String* const names[SKIN_COLOUR_COUNT] = {
        &GUIWindowColorPrimary,          &GUIWindowColorPrimaryFocus,
        &GUIWindowColorPrimaryRO,        &GUIWindowColorPrimaryROComboBox,
        &GUIWindowColorPrimaryROListBox, &GUIWindowColorFocus,
        &GUIWindowColorCursor,           &GUIWindowColorSelection,
        &GUIWindowColorWindowBorder,     &GUIWindowColorWindowTop,
        &GUIWindowColorWindowInside,     &GUIWindowColorComboBackground,
        &GUIWindowColorButtonBorder,     &GUIWindowColorButtonBorderRO,
        &GUIWindowColorButtonBackground};
    return *names[colour];
}

unsigned CUIWindowSkin::GetColor(ESkinColour colour)
{
    // The map's nodes stay where they are until removed, which changes its
    // counter; a value written in place is read through the slot.
    unsigned*& place = m_colourSlots.m_places[colour];
    uint32_t& stamp = m_colourSlots.m_stamps[colour];
    // The place is tested as well as the stamp, because assigning a skin clears the places but
    // leaves the stamps, and an old stamp could equal the new map's counter.
    if (place && stamp == m_colors.ModificationCounter())
        return *place;
    // This call comes first because it adds a missing colour. After it the Find below cannot fail,
    // and the stamp is taken from the counter as it stands after the insertion.
    const unsigned value = GetColor(ColourName(colour));
    place = &m_colors.Find(ColourName(colour))->second;
    stamp = m_colors.ModificationCounter();
    return value;
}

const String& CUIWindowSkin::StyleName(ESkinStyleName style)
{
    // The order must follow ESkinStyleName, one name for each index.
    static const String* const names[SKIN_STYLE_NAME_COUNT] = {&GUISkinStyleLabel,
                                                               &GUISkinStyleImageFrame,
                                                               &GUISkinStyleListBox,
                                                               &GUISkinStyleHintBg,
                                                               &GUISkinStyleScrollVerticalBg,
                                                               &GUISkinStyleScrollVerticalButton,
                                                               &GUISkinStyleScrollHorizontalBg,
                                                               &GUISkinStyleScrollHorizontalButton,
                                                               &GUISkinStyleButtonMenu,
                                                               &GUISkinStyleButtonLight,
                                                               &GUISkinStyleButtonHeavy,
                                                               &GUISkinStyleComboBoxBg,
                                                               &GUISkinStyleComboBoxArrorBg,
                                                               &GUISkinStyleComboBoxArrorMark,
                                                               &GUISkinStyleComboBoxDropDown,
                                                               &GUISkinStyleSliderBg,
                                                               &GUISkinStyleSliderButton,
                                                               &GUISkinStyleTextEdit,
                                                               &GUISkinStyleCheckBoxBg,
                                                               &GUISkinStyleCheckBoxMark,
                                                               &GUISkinStyleWindowSeparator,
                                                               &GUISkinStyleDialogSeparator};
    return *names[style];
}

CUIWindowSkin::CSkinStyle* CUIWindowSkin::FindStyle(ESkinStyleName style)
{
    // As with the colours: the map's nodes stay where they are until removed,
    // and a style created again under its name is reset in place.
    uint32_t& stamp = m_styleSlots.m_stamps[style];
    CSkinStyle*& place = m_styleSlots.m_places[style];
    // The stamp alone decides, so a null place is a remembered answer too: a missing style is not
    // searched for again until the map changes.
    if (stamp != m_styles.ModificationCounter())
    {
        TMap<String, CSkinStyle>::ElementType* found = m_styles.Find(StyleName(style));
        place = found ? &found->second : nullptr;
        stamp = m_styles.ModificationCounter();
    }
    return place;
}

bool CUIWindowSkin::RenderStyle(ESkinStyleName style, const Vec2& position, const Vec2& size, unsigned colour)
{
    CSkinStyle* found = FindStyle(style);
    // The skin passes itself along because frame styles take their row height from its padding and
    // font.
    return found && found->Render(position, size, colour, Ptr<CUIWindowSkin>(this));
}

unsigned CUIWindowSkin::FocusColour() { return GetColor(SKIN_COLOUR_FOCUS); }

unsigned CUIWindowSkin::GetFocusColor(void* owner)
{
    const float pulse = FocusPulse(owner);
    const unsigned focus = FocusColour();
    // The pulse replaces the focus colour's own alpha. Adding 0.5 rounds to nearest: a pulse of
    // 0.5 gives 128, or 0x80.
    return (focus & 0x00FFFFFFu) | static_cast<unsigned>(static_cast<int>(pulse * 255.0f + 0.5f)) << 24;
}

unsigned CUIWindowSkin::MakeFocusColor(void* owner, bool focused, unsigned colour, bool alphaOnly)
{
    // Both early returns come before FocusPulse. Otherwise an unfocused control would become the
    // pulse's owner and restart it for the focused one.
    if (!focused)
        return colour;
    const IUIMenus& menus = UIMenus();
    if (!menus.KeyNavigation() && !menus.PadNavigation())
        return colour;
    const float pulse = FocusPulse(owner);
    if (alphaOnly)
    {
        const float alpha = static_cast<float>(colour >> 24);
        // Scales the colour's existing alpha, so the pulse never makes it more opaque than it was.
        // 0x80FFFFFF at pulse 0.5 becomes 0x40FFFFFF.
        return (colour & 0x00FFFFFFu) | static_cast<unsigned>(static_cast<int>(alpha * pulse + 0.5f)) << 24;
    }
    const Vec3 from = CUIForms::RGBToVec3(colour);
    const Vec3 to = CUIForms::RGBToVec3(FocusColour());
    // A linear blend: the given colour at pulse 0, the focus colour at pulse 1.
    return CUIForms::Vec3ToRGB(from + (to - from) * pulse);
}

namespace
{
// No menus: the stack is empty and the mouse drives.
class CNoUIMenus : public IUIMenus
{
public:
    int Size() const override { return 0; }
    bool KeyNavigation() const override { return false; }
    bool PadNavigation() const override { return false; }
    void SetKeyNavigation() override {}
    // A null pointer, so code that takes the skin from the menus must allow for having none.
    Ptr<CUIWindowSkin> Skin() const override { return Ptr<CUIWindowSkin>(); }
    UniString MessageCheckKeyCodes(UniString text) const override { return text; }
};
CNoUIMenus GNoUIMenus;
} // namespace

constinit TInstalledService<IUIMenus> GUIMenus{GNoUIMenus};
