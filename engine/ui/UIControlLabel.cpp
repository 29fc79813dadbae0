// The label: construction, images and atlas, the animation, the split into
// lines, the size hints and the frame's drawing in the order background,
// focus, picture, style band or progress bar, lines of text.
#include "engine/ui/UIControlLabel.h"

#include "core/files/FileSystem.h"
#include "engine/console/CVar.h"
#include "engine/render/Render.h"
#include "engine/render/SortGroups.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/ResourceVars.h"
#include "engine/resource/TextureRes.h"
#include "engine/shell/System.h"
#include "engine/ui/UIForms.h"
#include "engine/ui/UIFormsDrawing.h"
#include "engine/ui/UIItemObserver.h"
#include "engine/ui/UIMenus.h"
#include "engine/ui/UITextFitting.h"
#include "engine/ui/UIVars.h"
#include "engine/ui/UIWindowAnimations.h"
#include "engine/ui/UIWindowSkin.h"
#include "engine/visibility/FontRender.h"
#include "engine/visibility/LineRender.h"
#include "game/GlobalNames.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>

namespace
{
constexpr unsigned ProgressFill = 0xFFCCCCCCu;
constexpr float CheckerSide = 0.6f; // of the font height

// The empty slot. Its null texture is what sizing and drawing test, and it makes ReleaseImage do
// nothing but reset the slot.
const CUIImageInfo NoImage(nullptr, Vec2(0.0f, 0.0f), Vec2(0.0f, 0.0f), Vec2(0.0f, 0.0f), false);

// The picture's size within the box a: shrunk to its width (or stretched
// to it), then to its height, keeping the aspect. False for an empty one.
bool FitPicture(const Vec2& pictureSize, const Vec2& a, bool stretch, Vec2& out)
{
    // Also keeps the aspect below from dividing by zero. The result is not written then, so
    // callers must test the return value first.
    if (pictureSize.x <= 0.0f || pictureSize.y <= 0.0f)
        return false;
    const float r = pictureSize.x / pictureSize.y;
    float w = pictureSize.x, h = pictureSize.y;
    // A 200 x 100 picture in a 100 x 40 box becomes 100 x 50 here and 80 x 40 in the height step.
    // That second step only shrinks, so the width still fits. Without stretching, a picture
    // smaller than the box keeps its own size.
    if (w > a.x || stretch)
    {
        w = a.x;
        h = w / r;
    }
    if (h > a.y)
    {
        w = r * a.y;
        h = a.y;
    }
    out = Vec2(w, h);
    return true;
}
} // namespace

// --- Construction ---

CUIControlLabel::CUIControlLabel(const UniString& text, const String& image, const Vec2& imageBox, unsigned imageColor,
                                 const String& atlas)
    : CUIControl(VALUE_TYPE_STRING)
    , m_images{NoImage, NoImage}
    , m_imageColor(imageColor)
    , m_imageBox(imageBox)
{
    // Init runs after the initialiser list and would overwrite it, so it must leave alone the
    // members set there: colours, alignment, image box and width in characters.
    Init();
    InitLocString(text);
    // The atlas goes first, so that SetImage looks the name up in it before trying a texture of
    // its own.
    SetAtlas(atlas);
    SetImage(image, 0);
}

CUIControlLabel::CUIControlLabel(CTextureRes* texture, bool, const Vec2& imageBox)
    : CUIControl(VALUE_TYPE_STRING)
    , m_images{NoImage, NoImage}
    , m_imageBox(imageBox)
{
    Init();
    if (texture)
        m_images[0] = CUIImageInfo(texture);
}

CUIControlLabel::CUIControlLabel(const UniString& text, unsigned color, int align, int widthInChars, bool)
    : CUIControl(VALUE_TYPE_STRING)
    , m_textColor(color)
    , m_customTextColor(true)
    , m_align(align)
    , m_widthInChars(widthInChars)
    , m_images{NoImage, NoImage}
{
    Init();
    InitLocString(text);
}

String CUIControlLabel::GetControlType() { return GUIControlTypeLabel; }

void CUIControlLabel::Init()
{
    m_imageSortGroup = UIFormsDrawing::SortGroupUI;
    m_textScale = 1.0f;
    m_relayoutOnChange = true;
    m_fitFont = m_pulse = m_customMargin = m_outline = m_shrinkable = m_noHeightWhenEmpty = false;
    m_minWidthIsPreferred = m_maxWidthIsPreferred = m_stretchImage = m_allowFocus = m_strikeThrough = false;
    m_drawBackground = m_checkerBackground = m_imageFrame = m_imagesDirty = false;
    // A progress below 0 means no bar; 0 means an empty one.
    m_progress = -1.0f;
    m_fadeTime = 0.0f;
    // A duration below any fade time makes RenderLines use m_fadeTo at once, so text starts fully
    // visible without a fade.
    m_fadeDuration = -1.0f;
    m_fadeTo = 1.0f;
    m_margin = 0.0f;
    m_fixedWidth = -1.0f;
    m_minImageBox = Vec2(0.0f, 0.0f);
    m_textWidth = 0.0f;
    m_maxLineChars = 999999;
    m_imageScale = m_overlayScale = 1.0f;
    m_vuriviruId = -1;
}

void CUIControlLabel::Destroy()
{
    CUIControl::Destroy();
    ReleaseImage(0);
    ReleaseImage(1);
    // With an empty file name this only stops the running animation and forgets its id.
    SetVuriviru(String(), 0.0f, 0.0f, false);
}

void CUIControlLabel::ValueChanged()
{
    // With the flag off a new text keeps the old size hints. It is still shown, because Render
    // calls Split, which compares the text itself.
    if (m_relayoutOnChange)
        SetNewVersion();
}

bool CUIControlLabel::OnMouseClicked(Vec2 position, bool down)
{
    // The base's result is dropped. It reports nothing for a read-only label, but the click report
    // below is sent all the same, on the press and not on the release.
    CUIControl::OnMouseClicked(position, down);
    if (down)
    {
        // Holds a reference during the loop, so the label outlives an observer that lets go of it.
        const Ptr<CUIControl> self(this);
        for (uint32_t i = 0; i < m_observers.Count(); ++i)
            m_observers[i]->OnControlClicked(self);
    }
    return false;
}

// --- Images, atlas, animation, comment ---

void CUIControlLabel::SetAtlas(const String& name)
{
    // An empty name keeps the atlas already set; it does not remove it.
    if (name.IsEmpty())
        return;
    m_atlas = GVuriviruManager.GetAtlas(name);
    m_imagesDirty = true;
    RefreshImages();
}

void CUIControlLabel::SetImage(const String& name, int index)
{
    // Only two slots exist: 0 is the picture, 1 the overlay drawn on it. The same name again is
    // ignored, so setting it every frame costs no look-up.
    if (index < 0 || index > 1 || m_imageNames[index] == name)
        return;
    m_imageNames[index] = name;
    m_imagesDirty = true;
    RefreshImages();
}

void CUIControlLabel::SetImageRes(CTextureRes* texture, int index)
{
    if (index < 0 || index > 1)
        return;
    // The slot's old picture is let go first. The name kept for the slot is not changed, so
    // RefreshImages still goes by that name.
    ReleaseImage(index);
    if (texture)
        m_images[index] = CUIImageInfo(texture);
}

void CUIControlLabel::ReleaseImage(int index)
{
    CUIImageInfo& slot = m_images[index];
    // The reference is dropped only for a slot whose flag is clear. Resetting the slot right after
    // keeps a second call from dropping it twice.
    if (slot.m_texture && !slot.m_flag)
        slot.m_texture->RemoveRef(0);
    slot = NoImage;
}

void CUIControlLabel::RefreshImages()
{
    if (!m_imagesDirty)
        return;
    m_imagesDirty = false;
    for (int i = 0; i < 2; ++i)
    {
        // Flagged slots are not emptied here; the steps below overwrite them. A slot emptied here
        // that has no name stays empty.
        if (!m_images[i].m_flag)
            ReleaseImage(i);
        const String& name = m_imageNames[i];
        if (name.IsEmpty())
            continue;
        // The atlas has precedence; a name it does not hold is then looked for as a texture of its
        // own.
        if (m_atlas)
        {
            if (const CVuriviruAtlas::CAtlasEntry* entry = m_atlas->FindEntry(name))
            {
                // The atlas keeps a corner and an extent, while the picture wants two corners,
                // hence the sum: 0.25 with an extent of 0.5 ends at 0.75.
                m_images[i] = CUIImageInfo(m_atlas->m_texture, entry->m_pixelSize, entry->m_uv,
                                           entry->m_uv + entry->m_uvSize, true);
                continue;
            }
            // A flagged picture was not emptied above, so one from the atlas would stay if the
            // texture look-up below failed too.
            m_images[i] = NoImage;
        }
        CTextureRes* texture = GTexRes.GetRes(CFileSystem::FileName(name), 0);
        if (!texture)
            continue;
        // The manager's default texture is not shown for a name: the reference just obtained is
        // given back and the slot is left as it is.
        if (GTexRes.IsDefaultRes(texture))
        {
            texture->RemoveRef(0);
            continue;
        }
        m_images[i].Set(texture, true);
    }
    // The picture decides between the two ways of sizing in PrecalculateSize, so the hints have to
    // be made again.
    SetNewVersion();
}

void CUIControlLabel::SetVuriviru(const String& file, float fadeIn, float drawOrder, bool safeRegion)
{
    IUIWindowAnimations& animations = UIWindowAnimations();
    // The old animation is stopped before its id is overwritten; without the id nothing here could
    // stop it later.
    if (m_vuriviruId != -1)
        animations.Stop(m_vuriviruId, 0.0f);
    m_vuriviruId = -1;
    if (file.IsEmpty())
        return;
    m_vuriviruId = animations.StartFile(file, fadeIn, drawOrder, false, safeRegion);
    if (m_vuriviruId == -1)
        return;
    animations.SetDrawInPause(m_vuriviruId, true);
    animations.SetDrawInVideo(m_vuriviruId, true);
    animations.SetUseEngineTime(m_vuriviruId, true);
    // Kept hidden until Render has placed it through PlaceAnimation. Drawing by the owner belongs
    // with DrawNow at the end of Render, which puts the animation in the label's own turn.
    animations.SetDraw(m_vuriviruId, false);
    animations.SetDrawnByOwner(m_vuriviruId, true);
}

void CUIControlLabel::NotVisibleInContainer()
{
    // The animation lives outside the label, so it has to be switched off separately. The next
    // Render switches it on again through PlaceAnimation.
    if (m_vuriviruId != -1)
        UIWindowAnimations().SetDraw(m_vuriviruId, false);
}

void CUIControlLabel::SetComment(const UniString& comment)
{
    if (comment == m_comment)
        return;
    m_comment = comment;
    SetNewVersion();
}

void CUIControlLabel::SetFont(const String& fontName)
{
    if (fontName == m_font)
        return;
    m_font = fontName;
    SetNewVersion();
}

void CUIControlLabel::SetValueAndColor(const UniString& text, unsigned color)
{
    SetValue(text);
    SetTextColor(color);
}

void CUIControlLabel::SetTextColor(unsigned color)
{
    m_textColor = color;
    // From here on Render no longer takes the skin's colour. No new version is needed, as a colour
    // does not change the size.
    m_customTextColor = true;
}

void CUIControlLabel::SetBackgroundColor(unsigned color)
{
    m_backgroundColor = color;
    m_drawBackground = true;
}

void CUIControlLabel::SetMargin(float margin)
{
    // Set even when the value is equal: otherwise PrecalculateSize would put the skin's padding in
    // its place at the next version.
    m_customMargin = true;
    if (margin == m_margin)
        return;
    m_margin = margin;
    SetNewVersion();
}

void CUIControlLabel::SetWidthChars(int32_t chars)
{
    if (chars == m_widthInChars)
        return;
    m_widthInChars = chars;
    SetNewVersion();
}

// --- Lines and size ---

UniString CUIControlLabel::ShownPart(const UniString& line) const
{
    return line.Length() > m_maxLineChars ? line.SubString(0, m_maxLineChars) : line;
}

const String& CUIControlLabel::TextFont() { return m_font != StringEmpty ? m_font : GetSkinFont(); }

bool CUIControlLabel::SplitHolds(const UniString& shown, const String& font) const
{
    // Everything the kept lines and widths depend on, except the character limit: RenderLines
    // compares that one itself and measures again when it differs.
    return m_splitDone && shown == m_splitText && font == m_splitFont && m_comment == m_splitComment &&
           CFontRender::FontsGeneration() == m_splitFonts;
}

void CUIControlLabel::Split()
{
    const String& font = TextFont();
    // The shown text compared where it is kept: an unchanged label (every
    // frame of most) copies nothing, nor makes an empty string.
    if (m_stringValue && SplitHolds(*m_stringValue, font))
        return;
    SplitAgain(font);
}

void CUIControlLabel::SplitAgain(const String& font)
{
    std::optional<UniString> typed;
    const UniString* shown = m_stringValue;
    // A label without a string of its own has its typed value written out first. Only then can the
    // text be compared, so the test from Split is repeated here.
    if (!shown)
    {
        typed.emplace(UniStringEmpty);
        GetValueToString(*typed, false);
        shown = &*typed;
        if (SplitHolds(*shown, font))
            return;
    }
    // Read before anything is measured: should the generation move on meanwhile, the next
    // comparison fails and the text is measured again.
    const uint32_t fonts = CFontRender::FontsGeneration();
    const UniString text = *shown;
    m_splitDone = true;
    m_splitText = text;
    m_splitFont = font;
    m_splitComment = m_comment;
    // Fonts unloaded since: the widths and the height are measured again.
    m_splitFonts = fonts;
    m_splitFontHeight = GFontRender.GetFontHeight(font);
    m_lines.Clear();
    // A text without a line break is its one line, the same string.
    if (text.GetBuffer().Find(L'\n', 0) >= 0)
        text.Split(UniStringNewLine, m_lines);
    else
        m_lines.PushBack(text);
    // At least one line is kept, which the height in PrecalculateSize and the single-line tests
    // count on.
    if (m_lines.Empty())
        m_lines.PushBack(UniString());
    m_textWidth = 0.0f;
    m_lineWidths.Clear();
    m_splitMaxLineChars = m_maxLineChars;
    // Looked up once per split and handed to the printing, which would otherwise search each line
    // for marks in every frame.
    m_splitMarked = HoldsMarks(text);
    for (const UniString& line : m_lines)
    {
        // Line widths are kept unscaled, since RenderLines may scale them differently; only
        // m_textWidth includes the scale. Widths of 80 and 120 at scale 0.5 give a text width of
        // 60.
        m_lineWidths.PushBack(UIFormsDrawing::TextWidth(ShownPart(line), font));
        m_textWidth = std::max(m_textWidth, m_lineWidths[m_lineWidths.Count() - 1] * m_textScale);
    }
    // A comment stands beside a single line only, so only then does it need room.
    if (m_lines.Count() == 1 && !m_comment.IsEmpty())
        m_textWidth += UIFormsDrawing::TextWidth(m_comment, font) + 1.0f;
}

bool CUIControlLabel::PrecalculateSize()
{
    if (m_sizeVersion == m_version)
        return false;
    m_sizeVersion = m_version;
    // The skin's padding is read again at each new version, so a margin not set by hand follows
    // the skin.
    if (!m_customMargin)
    {
        const Ptr<CUIWindowSkin>& skin = GetSkin();
        m_margin = skin ? skin->m_padding : 0.0f;
    }
    const String& font = TextFont();
    const float h = GFontRender.GetFontHeight(font);
    const float glyph = GFontRender.GetFontMaxWidth(font);
    Vec2 picture;
    // A picture decides the size alone; the text is then not counted. An empty picture falls
    // through to the text.
    if (m_images[0].m_texture && FitPicture(m_images[0].m_size, m_imageBox, m_stretchImage, picture))
    {
        m_preferredSize = picture + Vec2(2.0f * m_margin, 2.0f * m_margin);
        if (m_minImageBox.x > 0.0f && m_minImageBox.y > 0.0f)
            m_preferredSize =
                Vec2(std::max(m_preferredSize.x, m_minImageBox.x), std::max(m_preferredSize.y, m_minImageBox.y));
        // The maximum equals the preferred size, so a picture label asks for no extra room.
        m_maxSize = m_preferredSize;
    }
    else
    {
        Split();
        const float n = static_cast<float>(m_lines.Count());
        float height = 0.0f;
        // A margin above, below and between the lines: three lines of height 20 at scale 1 with a
        // margin of 4 need 60 + 8 + 8 = 76. An empty text may give up its height altogether.
        if (!m_noHeightWhenEmpty || !GetAsString().IsEmpty())
            height = h * (n * m_textScale) + 2.0f * m_margin + (n >= 2.0f ? (n - 1.0f) * m_margin : 0.0f);
        float width = m_textWidth + 2.0f * m_margin;
        // The width in characters goes before the fixed width, and both before the measured text;
        // -1 switches either off.
        if (m_widthInChars != -1)
            width = static_cast<float>(m_widthInChars) * m_textScale * glyph + 2.0f * m_margin;
        else if (m_fixedWidth != -1.0f)
            width = m_fixedWidth + 2.0f * m_margin;
        m_preferredSize = Vec2(width, height);
    }
    if (m_shrinkable)
        m_minSize = Vec2(std::min(4.0f * m_textScale * glyph, m_textWidth) + 2.0f * m_margin, m_preferredSize.y);
    else
        m_minSize = Vec2(m_fitFont ? m_preferredSize.x * 0.75f : m_preferredSize.x, m_preferredSize.y);
    // After the cases above, because it overrides the minimum they chose.
    if (m_minWidthIsPreferred)
        m_minSize.x = m_preferredSize.x;
    if (m_maxWidthIsPreferred)
        m_maxSize.x = m_preferredSize.x;
    return true;
}

// --- Drawing ---

// Strings are interned: the empty one is compared by its address, without
// reading its text.
bool CUIControlLabel::HasStyleBand() const { return m_style != StringEmpty && m_style != GUISkinStyleEmpty; }

void CUIControlLabel::Render(Vec2 position, Vec2 size, Rect* clip)
{
    CUIItem::Render(position, size, clip);
    if (m_vuriviruId != -1)
        PlaceAnimation(position, size, clip);
    // Only a typed value has a text to pull (most labels hold a text alone).
    if (m_floatValue || m_intValue || m_uintValue || m_boolValue)
        RefreshValue();
    // Called in every frame, since the text or the font may change without a new version; Split
    // returns at once when nothing did.
    Split();
    if (!m_customTextColor)
        m_textColor = GetSkinColor(SKIN_COLOUR_PRIMARY);
    if (m_drawBackground)
        RenderBackground(position, size);
    // A focus frame of 1 asks for the mark outright, -1 only for a single control. It is drawn
    // only while keys or the pad navigate.
    if (m_allowFocus && m_hasFocus && (m_focusFrame == 1 || (m_focusFrame == -1 && IsSingleControl())))
    {
        const IUIMenus& menus = UIMenus();
        const Ptr<CUIWindowSkin>& skin = GetSkin();
        if ((menus.KeyNavigation() || menus.PadNavigation()) && skin)
            UIFormsDrawing::Fill(skin->GetFocusColor(this), position, position + size);
    }
    if (m_images[0].m_texture)
        RenderPicture(position, size);
    if (m_progress >= 0.0f || HasStyleBand())
        RenderBar(position, size);
    RenderLines(position, size);
    // The label's animation over its picture, in its window's turn.
    if (m_vuriviruId != -1)
        UIWindowAnimations().DrawNow(m_vuriviruId);
}

void CUIControlLabel::PlaceAnimation(const Vec2& position, const Vec2& size, const Rect* clip)
{
    IUIWindowAnimations& animations = UIWindowAnimations();
    // Cut to whole pixels, then narrowed to the clip rectangle, so the animation does not show
    // outside the visible part of the label.
    float left = std::trunc(position.x), right = std::trunc(position.x + size.x);
    float top = std::trunc(position.y), bottom = std::trunc(position.y + size.y);
    if (clip)
    {
        left = std::max(left, static_cast<float>(clip->m_left));
        right = std::min(right, static_cast<float>(clip->m_right));
        top = std::max(top, static_cast<float>(clip->m_top));
        bottom = std::min(bottom, static_cast<float>(clip->m_bottom));
    }
    const CVuriviruObjectPtr object = animations.GetById(m_vuriviruId);
    // Nothing visible is left, or the id no longer has an object: drawing is switched off, and a
    // later frame with room switches it on again.
    if (right - left < 1.0f || bottom - top < 1.0f || !object)
    {
        animations.SetDraw(m_vuriviruId, false);
        return;
    }
    animations.SetDraw(m_vuriviruId, true);
    const float w = static_cast<float>(GRender.m_outputWidth), h = static_cast<float>(GRender.m_outputHeight);
    const Vec2 centre(position.x + size.x / 2.0f, position.y + size.y / 2.0f);
    // Screen fractions with y growing upwards. On a 1920 x 1080 output a centre of (960, 270)
    // becomes (0.5, 0.75).
    const Vec2 n(centre.x / w, 1.0f - centre.y / h);
    const Vec2 zero(0.0f, 0.0f);
    object->CheckCurve(object->position);
    // The curve gets a single node, a constant position. Without the clearing each frame would add
    // one more.
    object->position->Clear();
    object->position->AddNode(n, false, false, false, zero, zero, -1.0f);
    // The object's own size, from pixels to screen units as the corners are.
    const Vec2 s(object->m_absolute.m_size.x / w, object->m_absolute.m_size.y / h);
    object->CheckCurve(object->clipping);
    object->clipping->Clear();
    // The visible rectangle's corners in order round it, with y turned upwards as for the centre.
    const Vec2 corners[4] = {Vec2(left, h - top), Vec2(right, h - top), Vec2(right, h - bottom),
                             Vec2(left, h - bottom)};
    for (const Vec2& corner : corners)
        object->clipping->AddNode(Vec2(corner.x / w - n.x + s.x / 2.0f, corner.y / h - n.y + s.y / 2.0f), false, false,
                                  false, zero, zero, -1.0f);
}

void CUIControlLabel::RenderBackground(const Vec2& position, const Vec2& size)
{
    // A plain background covers the whole label; the one with squares stays inside the margins.
    if (!m_checkerBackground)
    {
        UIFormsDrawing::Fill(MakeColor(m_backgroundColor), position, position + size);
        return;
    }
    const Vec2 from = position + Vec2(m_margin, m_margin);
    const Vec2 to = position + size - Vec2(m_margin, m_margin);
    // Under a colour that is drawn opaque (after the line renderer's fade)
    // the squares cannot be seen: only a colour with transparency needs them.
    if (GLineRender.ScaleAlpha(m_backgroundColor) >> 24 != 0xFFu)
    {
        UIFormsDrawing::Checkerboard(from, to, CheckerSide * GFontRender.GetFontHeight(TextFont()),
                                     [this](unsigned colour) { return MakeColor(colour); });
    }
    UIFormsDrawing::Fill(m_backgroundColor, from, to);
}

void CUIControlLabel::RenderPicture(const Vec2& position, const Vec2& size)
{
    const CUIImageInfo& image = m_images[0];
    Vec2 picture;
    // The smaller of the wanted box and the room inside the margins, so a label given less than
    // its preferred size shrinks its picture.
    const Vec2 box(std::min(m_imageBox.x, size.x - 2.0f * m_margin), std::min(m_imageBox.y, size.y - 2.0f * m_margin));
    if (!FitPicture(image.m_size, box, m_stretchImage, picture))
        return;
    // Scaled after the fitting: a scale above 1 may go past the box, and the picture stays centred
    // either way.
    picture = picture * m_imageScale;
    const Vec2 corner = position + (size - picture) * 0.5f;
    GLineRender.DrawQuad2DWithUV(image.m_texture, m_imageColor, UIFormsDrawing::View(corner),
                                 UIFormsDrawing::View(corner + picture), image.m_uvMin, image.m_uvMax,
                                 m_imageSortGroup);
    const CUIImageInfo& overlay = m_images[1];
    if (overlay.m_texture)
    {
        // Taken off at each side, so it counts twice: at an overlay scale of 0.75 a picture 40
        // wide gets an overlay 20 wide, and at 0.5 nothing is left of it.
        const Vec2 inset = picture * (1.0f - m_overlayScale);
        GLineRender.DrawQuad2DWithUV(overlay.m_texture, m_imageColor, UIFormsDrawing::View(corner + inset),
                                     UIFormsDrawing::View(corner + picture - inset), overlay.m_uvMin, overlay.m_uvMax,
                                     m_imageSortGroup);
    }
    if (m_imageFrame)
    {
        const unsigned colour = MakeColor(GetSkinColor(SKIN_COLOUR_PRIMARY));
        // A skin that does not draw the style gets a plain outline instead.
        if (!RenderSkinStyle(SKIN_STYLE_NAME_IMAGE_FRAME, position, size, colour))
            UIFormsDrawing::Outline(colour, position, position + size);
    }
}

void CUIControlLabel::RenderBar(const Vec2& position, const Vec2& size)
{
    const float preferred = m_preferredSize.y;
    // A style band excludes the progress bar. It has the preferred height and is centred, however
    // tall the label was made.
    if (HasStyleBand())
    {
        RenderSkinStyle(m_style, Vec2(position.x, position.y + (size.y - preferred) / 2.0f), Vec2(size.x, preferred),
                        m_textColor);
        return;
    }
    if (m_progress < 0.0f)
        return;
    if (!RenderSkinStyle(SKIN_STYLE_NAME_TEXT_EDIT, position, size, m_textColor))
        UIFormsDrawing::Outline(m_textColor, position, position + size);
    // At exactly 0 the frame above is drawn and no fill.
    if (m_progress <= 0.0f)
        return;
    // The bar is centred by the preferred height as well: a label 40 high that prefers 20, with an
    // inset of 2, starts its fill 12 below its top and makes it 16 high.
    const float y0 = position.y + (size.y - preferred) / 2.0f + m_progressInset.y;
    const Vec2 from(position.x + m_progressInset.x, y0);
    const float height = preferred - 2.0f * m_progressInset.y;
    if (!RenderSkinStyle(SKIN_STYLE_NAME_LABEL, from, Vec2((size.x - 2.0f * m_progressInset.x) * m_progress, height),
                         ProgressFill))
        UIFormsDrawing::Fill(GetSkinColor(SKIN_COLOUR_COMBO_BACKGROUND), from,
                             Vec2(from.x + (size.x - m_progressInset.x) * m_progress, y0 + height));
}

void CUIControlLabel::RenderLines(const Vec2& position, const Vec2& size)
{
    // Leaves before the fade time is advanced, so a fade waits until there is text to show.
    if (m_lines.Count() == 1 && m_lines[0] == UniStringEmpty)
        return;
    // Render split the text just before: the lines are in m_splitFont, of
    // the height measured then.
    const float lineHeight = m_splitFontHeight * m_textScale;
    const float n = static_cast<float>(m_lines.Count());
    const float block = n * lineHeight + (n >= 2.0f ? (n - 1.0f) * m_margin : 0.0f);
    const int vertical = m_align & CUIForms::AlignVerticalMask;
    const int horizontal = m_align & CUIForms::AlignHorizontalMask;
    // The top of the current line, counted from the label's top; centred unless the alignment says
    // otherwise, and moved down after each line.
    float r = (size.y - block) / 2.0f;
    if (vertical == CUIForms::AlignTop)
        r = m_margin;
    else if (vertical == CUIForms::AlignBottom)
        r = size.y - m_margin - block;

    m_fadeTime += GSystem.GetEngineDelta();
    // Fading from 0 to 1 over 2 seconds gives 0.25 after half a second. A duration of 0 or less
    // never reaches the division.
    const float fade =
        m_fadeTime < m_fadeDuration ? m_fadeFrom + (m_fadeTo - m_fadeFrom) * m_fadeTime / m_fadeDuration : m_fadeTo;
    const unsigned made = MakeColor(m_textColor);
    unsigned alpha = static_cast<unsigned>(static_cast<float>(made >> 24) * fade + 0.5f);
    if (m_pulse)
    {
        // The sine moved from -1..1 to 0..1. A full swing takes twice m_pulsePeriod: half visible
        // at the start, full at half a period, gone at one and a half.
        const float wave =
            std::sin((GSystem.GetEngineTime() - m_pulseStart) * std::numbers::pi_v<float> / m_pulsePeriod) * 0.5f +
            0.5f;
        alpha = static_cast<unsigned>(static_cast<float>(alpha % 256) * wave + 0.5f);
    }
    // Fade and pulse change the alpha alone; red, green and blue are kept.
    const unsigned colour = (alpha % 256) << 24 | (made & 0x00FFFFFFu);
    const Ptr<CUIWindowSkin>& skin = GetSkin();
    const float shift = skin ? skin->m_textShift : 0.0f;
    const float available = size.x - 2.0f * m_margin;
    float scale = m_textScale;
    // A line fitted by a smaller font goes on in that font. Made only when
    // needed: even an empty string is made under the strings' lock.
    std::optional<String> fitted;
    const String* font = &m_splitFont;
    std::optional<UniString> cut;
    for (uint32_t i = 0; i < m_lines.Count(); ++i)
    {
        // A line within the limit is printed as it is kept, without a copy.
        const bool whole = m_lines[i].Length() <= m_maxLineChars;
        if (!whole)
            cut = ShownPart(m_lines[i]);
        const UniString* text = whole ? &m_lines[i] : &*cut;
        // The split measured the shown parts in its font.
        const bool measured = font == &m_splitFont && m_maxLineChars == m_splitMaxLineChars;
        float w = (measured ? m_lineWidths[i] : UIFormsDrawing::TextWidth(*text, *font)) * scale;
        // Judged before the cut: a cut line keeps the hint.
        const bool fits = w - 1.0f <= available;
        if (!fits)
        {
            if (m_fitFont)
            {
                fitted = *font;
                // MatchFont works on the copy in fitted, so m_splitFont stays what Split compares
                // against. The new scale also holds for the lines after this one.
                scale = MatchFont(available, *fitted, scale, *text, w, 0);
                font = &*fitted;
            }
            else
            {
                // The room for the points comes off first: with 100 available and points 12 wide,
                // the text is cut to 88.
                cut = CutToLength(*text, available - UIFormsDrawing::TextWidth(UniString3Point, *font) * scale, *font) +
                      UniString3Point;
                text = &*cut;
            }
            // Measured again because the alignment, the comment and the strike-through start from
            // the width really shown.
            w = UIFormsDrawing::TextWidth(*text, *font) * scale;
        }
        // The hint is emptied once, and the test for an empty one keeps OnHintSet from being
        // called in every frame.
        if (fits && m_hint != UniStringEmpty)
        {
            m_hint = UniString();
            OnHintSet();
        }
        float x = position.x + m_margin;
        // 4 aligns to the right edge and 2 centres; other values stay at the left margin.
        if (horizontal == 4)
            x = position.x + size.x - m_margin - w;
        else if (horizontal == 2)
            x = position.x + m_margin + (available - w) / 2.0f;
        // Centres a smaller font in the line's original height: 14 high in a line of 20 moves down
        // by 3.
        const float q = m_fitFont ? (lineHeight - GFontRender.GetFontHeight(*font) * scale) / 2.0f : 0.0f;
        const float y = position.y + r + q;
        RenderTextWithMarks(Vec2(x, y), colour, *text, *font, scale, shift, m_outline, m_splitMarked);
        // Only behind a left-aligned single line, one space after the text.
        if (m_lines.Count() == 1 && m_comment != UniStringEmpty && horizontal == 1)
            RenderTextWithMarks(Vec2(x + w + UIFormsDrawing::TextWidth(UniStringSpace, *font), y),
                                skin ? skin->GetColor(SKIN_COLOUR_PRIMARY_RO) : 0u, m_comment, *font, scale, shift,
                                m_outline);
        if (m_strikeThrough)
        {
            const String family = VUIFont.GetValue();
            // A prefix test, so a font whose name goes on after the family's name counts as well;
            // an empty family is ruled out because it would match every font.
            const bool uiFont = !family.IsEmpty() && std::strncmp(font->c_str(), family.c_str(), family.Length()) == 0;
            const float g = uiFont ? lineHeight * VUIFontMultiLineGap.GetFloat() : lineHeight;
            if (!RenderSkinStyle(SKIN_STYLE_NAME_WINDOW_SEPARATOR, Vec2(x, position.y), Vec2(w, g), colour))
            {
                TDynArray<TPair<Vec2, Vec2>> stroke;
                stroke.PushBack(TPair<Vec2, Vec2>{UIFormsDrawing::View(Vec2(x, position.y + r + g / 2.0f)),
                                                  UIFormsDrawing::View(Vec2(x + w, position.y + r + g / 2.0f))});
                GLineRender.DrawLines(colour, stroke, false);
            }
        }
        r += i + 1 == m_lines.Count() ? lineHeight + m_margin : lineHeight + m_margin / 2.0f;
    }
}
