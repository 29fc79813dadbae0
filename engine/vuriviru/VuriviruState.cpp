// A node's accumulated state, worked out every frame from its curves and
// settings and its parent's state: place and size on the screen, turn,
// alpha, colour, scale, the four texture slots with their rectangles, the
// tree's post-process values in the root state, and the screen polygon,
// clipped as the settings ask. The drawing, hit testing and the screen
// rectangle read it.
//
// Divisions by a zero texture size, length or UV height are left unguarded:
// the infinite or not-a-number results are used as they come, and Clamp
// turns a value that is not a number into its upper bound.
//
// Main thread only: the clip polygon of the clipping curve is one buffer
// shared by every node. A steady tree allocates nothing here: the polygons
// keep their blocks and textures are only taken again when a name changes.

#include "engine/console/CVar.h"
#include "engine/render/Render.h"
#include "engine/vuriviru/VuriviruClip.h"
#include "engine/vuriviru/VuriviruObject.h"
#include "engine/vuriviru/VuriviruManager.h"
#include "engine/vuriviru/VuriviruText.h"

#include <cmath>

// Scales the line height of laid-out text in StateTexturesAndSize, on top of the text's own line
// gap and font scale.
extern CVar VUIFontMultiLineGap;

namespace
{
// The side and aspect words are compared whole and by case. A word that matches none of them is no
// error: a side then counts as the middle, an anchor leaves the node centred and an aspect word
// changes nothing.
const String Left("left");
const String Right("right");
const String Top("top");
const String Bottom("bottom");
const String KeepX("x");
const String KeepY("y");
const String KeepXMask("x_mask");
const String KeepYMask("y_mask");

// 2π as the 32-bit float the rotation curves' turns are scaled by.
constexpr float TwoPi = 6.28319f;

// a below a, else the smaller of v and b; not a number gives b.
float Clamp(float v, float a, float b)
{
    if (v < a)
        return a;
    // Written as v <= b because each comparison with a value that is not a number is false, so
    // such a value falls through to b. StateProgress relies on this for a zero length.
    return v <= b ? v : b;
}

// Read without a virtual call: every node asks this of its seventeen curves
// each frame.
bool HasKeys(const CVuriviruCurvePtr& curve) { return curve && curve->m_nodes.Count() != 0; }

// The curve is followed without a check, so ask HasKeys first. The qualified call goes straight to
// CCurve2D, past any override. Curves that hold a single value keep it in y, which is why most
// callers take only that part.
Vec2 Sample(const CVuriviruCurvePtr& curve, float t) { return curve->CCurve2D::GetValue(t, Vec2::ONE); }

Vec2 Mul(const Vec2& a, const Vec2& b) { return Vec2(a.x * b.x, a.y * b.y); }

// The anchor factor of a side word: 0 at the near side, 1 at the far one.
float Side(const String& word, const String& nearSide, const String& farSide)
{
    if (word == nearSide)
        return 0.0f;
    // Every word but the two given ones counts as the middle and gives 0.5.
    return word == farSide ? 1.0f : 0.5f;
}

// The clip polygon of the clipping curves, reused by every node and frame.
TVuriviruPoints& ClipBuffer()
{
    static TVuriviruPoints buffer;
    return buffer;
}
} // namespace

// Sets the viewport to the whole render target and settles which atlas the later steps use. The
// atlas comes in by reference: one passed in is used as it is, and a root that gets none fills it
// from its own setting.
[[gnu::always_inline]] inline void CVuriviruObject::StateAtlas(SStateFrame& frame, CVuriviruAtlasPtr& atlas)
{
    frame.m_viewportX = 0.0f;
    frame.m_viewportY = 0.0f;
    frame.m_viewportWidth = static_cast<float>(GRender.m_renderWidth);
    frame.m_viewportHeight = static_cast<float>(GRender.m_renderHeight);
    if (atlas)
        return;
    if (m_parent || this->atlas.IsEmpty())
    {
        // Only a root with an atlas name holds an atlas of its own, so one kept from earlier
        // settings is released here.
        if (m_atlas)
            m_atlas = CVuriviruAtlasPtr();
        return;
    }
    // The manager is asked only when nothing is held or the name has changed. A lookup that gave
    // nothing is therefore tried again on the next frame.
    if (!m_atlas || m_atlas->m_name != this->atlas)
        m_atlas = GVuriviruManager.GetAtlas(this->atlas);
    atlas = m_atlas;
}

// Finds the record shared by the whole tree. It has to run before StatePostProcess, StateUVLinks
// and StateClip, which go through m_rootInfo.
[[gnu::always_inline]] inline void CVuriviruObject::StateRootInfo(const CAbsoluteInfo& parent,
                                                                  const CVuriviruAtlasPtr& atlas)
{
    if (m_parent)
    {
        // A child looks the record up once and keeps the pointer. The walk to the root is repeated
        // each frame only for as long as no record has been found.
        if (!m_rootInfo)
        {
            const CVuriviruObject* root = this;
            while (root->m_parent)
                root = root->m_parent.Get();
            // The parent's pointer is preferred, and the root's own serves when the parent has
            // none yet.
            m_rootInfo = m_parent->m_rootInfo ? m_parent->m_rootInfo : root->m_rootInfo;
        }
        return;
    }
    // The manager hands a root its own record of the tree, which the tree
    // writes its post-process values and base mask into.
    m_rootInfo = const_cast<CAbsoluteInfo*>(&parent);
    if (sprite_base_mask.IsEmpty())
    {
        // The tree's record owns the base mask through a plain pointer. It must be set to null
        // after the delete, as the test for creating it and StateUVLinks both go by that pointer.
        delete m_rootInfo->m_baseMask;
        m_rootInfo->m_baseMask = nullptr;
        return;
    }
    if (!m_rootInfo->m_baseMask)
        m_rootInfo->m_baseMask = new CTexture();
    if (m_rootInfo->m_baseMask->m_name != sprite_base_mask)
        m_rootInfo->m_baseMask->m_name = sprite_base_mask;
    CreateTexture(*m_rootInfo->m_baseMask, atlas, true, false, nullptr);
}

// Turns the node's time into a progress from 0 to 1. The steps only read m_start and m_length, so
// the caller of StateSteps fills them in first.
[[gnu::always_inline]] inline void CVuriviruObject::StateProgress(SStateFrame& frame) const
{
    const float start = frame.m_start;
    // With a start of 2, a length of 4 and m_delta at 3 the progress is 0.25. With a length of 0
    // the division gives infinity, or not a number exactly at the start, and Clamp makes both 1:
    // such a node is finished as soon as it starts.
    frame.m_progress = start > m_delta ? 0.0f : Clamp((m_delta - start) / frame.m_length, 0.0f, 1.0f);
    // The speed curve bends the progress for the position, and for the rotation if
    // rotation_use_speed is set. The other curves run on the plain progress.
    frame.m_easedProgress = HasKeys(speed) ? Clamp(Sample(speed, frame.m_progress).y, 0.0f, 1.0f) : frame.m_progress;
}

// Places the node's anchor point, not yet its centre: StateAspectAndMargins moves it by half the
// size once the size is known. For a left base in a parent 800 wide, a curve x of 0.25 gives dx =
// 200, and -400 + 200 from the parent's centre is 200 in from its left edge.
[[gnu::always_inline]] inline void CVuriviruObject::StatePosition(const SStateFrame& frame, const CAbsoluteInfo& parent)
{
    const float ax = Side(base_position_horizontal, Left, Right);
    const float ay = Side(base_position_vertical, Top, Bottom);
    // Without keys the point is the middle of the range. With a middle base on both axes the
    // offset is then zero and the node sits on the parent's centre.
    const Vec2 point = HasKeys(position)
                           ? position->CCurve2D::GetValue(frame.m_easedProgress, Vec2(1.0f, GVuriviruManager.m_aspect))
                           : Vec2(0.5f, 0.5f);
    Vec2 scale;
    // The type picks the length that one unit of the curve stands for. Types 1 to 4 use a single
    // length on both axes, so equal steps of the curve cover equal distances; the default
    // stretches with the parent's shape.
    switch (base_position_type)
    {
        case 1: scale = Vec2(parent.m_size.y, parent.m_size.y); break;
        case 2: scale = Vec2(parent.m_size.x, parent.m_size.x); break;
        case 3: scale = Vec2(frame.m_viewportHeight, frame.m_viewportHeight); break;
        case 4: scale = Vec2(frame.m_viewportWidth, frame.m_viewportWidth); break;
        default: scale = parent.m_size; break;
    }
    const float dx = (point.x - ax) * scale.x;
    const float dy = (point.y - ay) * scale.y;
    // The offset from the anchor turns with the parent, using the sine and cosine that the parent
    // stored in its own StateRotation.
    const float rx = dx * parent.m_cosRotation - dy * parent.m_sinRotation;
    const float ry = dx * parent.m_sinRotation + dy * parent.m_cosRotation;
    // The anchor point on the parent's edge is not turned with the parent.
    m_absolute.m_position = Vec2((ax - 0.5f) * parent.m_size.x + parent.m_position.x + rx,
                                 (ay - 0.5f) * parent.m_size.y + parent.m_position.y + ry);
}

[[gnu::always_inline]] inline void CVuriviruObject::StateRotation(const SStateFrame& frame, const CAbsoluteInfo& parent)
{
    m_absolute.m_rotation = parent.m_rotation;
    if (HasKeys(rotation))
    {
        const float t = rotation_use_speed ? frame.m_easedProgress : frame.m_progress;
        // The curve counts in whole turns and adds to the parent's angle: a value of 0.25 is a
        // quarter turn, about 1.57 radians.
        m_absolute.m_rotation += Sample(rotation, t).y * TwoPi;
    }
    // Stored once the angle is complete, since StatePolygon, StateClip and the children's
    // StatePosition read the pair instead of working it out again.
    m_absolute.m_sinRotation = std::sin(m_absolute.m_rotation);
    m_absolute.m_cosRotation = std::cos(m_absolute.m_rotation);
}

// Alpha and intensity are multiplied down the tree, while the alpha test and the specular values
// are the node's own. alpha_absolute cuts the node off from its parent's fade.
[[gnu::always_inline]] inline void CVuriviruObject::StateAlpha(const SStateFrame& frame, const CAbsoluteInfo& parent)
{
    const float p = frame.m_progress;
    const float a = HasKeys(alpha) ? Clamp(Sample(alpha, p).y, 0.0f, 1.0f) : 1.0f;
    m_absolute.m_alpha = alpha_absolute ? a : a * parent.m_alpha;
    m_absolute.m_alphaTest = alpha_test_enabled;
    m_absolute.m_alphaTestRef = HasKeys(alpha_test_ref) ? Clamp(Sample(alpha_test_ref, p).y, 0.0f, 1.0f) : 0.0f;
    const float i = HasKeys(intensity) ? Clamp(Sample(intensity, p).y, 0.0f, 1.0f) : 1.0f;
    // Intensity may brighten, so its upper bound is 4 and not 1: a parent at 2 with a power of 3
    // and a curve at 1 gives 6, held to 4.
    m_absolute.m_intensity = Clamp(parent.m_intensity * intensity_power * i, 0.0f, 4.0f);
    m_absolute.m_specularIntensity = specular_intensity;
    m_absolute.m_specularPower = specular_power;
}

// Writes into the tree's shared record, not into the node's state. When several nodes set the same
// value, the one updated last wins, so a value is written only if its curve has keys or its
// setting differs from the neutral one.
[[gnu::always_inline]] inline void CVuriviruObject::StatePostProcess(const SStateFrame& frame)
{
    if (!enable_postprocess || !m_rootInfo)
        return;
    CAbsoluteInfo& root = *m_rootInfo;
    const float p = frame.m_progress;
    root.m_postProcess = true;
    if (HasKeys(chromatc_aberration_x))
        root.m_chromaticAberration.x = Sample(chromatc_aberration_x, p).y;
    if (HasKeys(chromatc_aberration_y))
        root.m_chromaticAberration.y = Sample(chromatc_aberration_y, p).y;
    if (HasKeys(distortion_position))
        root.m_distortionPosition = Sample(distortion_position, p).y;
    if (HasKeys(distortion_height))
        root.m_distortionHeight = Sample(distortion_height, p).y;
    if (HasKeys(desaturation_strength))
        root.m_desaturationStrength = Sample(desaturation_strength, p).y;
    // The neutral values, 0 for the amplitude, 1 for speed and frequency and white for the colour,
    // mean that this node has no say. They leave what another node wrote in place.
    if (distortion_amplitude != 0.0f)
        root.m_distortionAmplitude = distortion_amplitude;
    if (distortion_animation_speed != 1.0f)
        root.m_distortionSpeed = distortion_animation_speed;
    if (distortion_frequency != 1.0f)
        root.m_distortionFrequency = distortion_frequency;
    if (desaturation_color != 0xFFFFFFFFu)
        root.m_desaturationColor = desaturation_color;
}

// Blends from the base colour to the node's second colour. Only the base can come from the parent;
// without a colour curve it is passed on unchanged, top byte included.
[[gnu::always_inline]] inline void CVuriviruObject::StateColor(const SStateFrame& frame, const CAbsoluteInfo& parent)
{
    const uint32_t base = color_from_parent ? parent.m_color : colors[0];
    if (!HasKeys(color))
    {
        m_absolute.m_color = base;
        return;
    }
    const float f = Clamp(Sample(color, frame.m_progress).y, 0.0f, 1.0f);
    uint32_t mixed = 0;
    for (int shift : {16, 8, 0})
    {
        const float from = static_cast<float>((base >> shift) & 0xFFu);
        const float to = static_cast<float>((colors[1] >> shift) & 0xFFu);
        // The added 0.5 rounds to the nearest whole number: halfway from 0 to 255 is 127.5, which
        // becomes 128. As f stays within 0 and 1, each result fits in its byte and cannot spill
        // into the next channel.
        mixed += static_cast<uint32_t>(from + (to - from) * f + 0.5f) << shift;
    }
    // Alpha is carried by m_alpha: the top byte of a mixed colour is 0.
    m_absolute.m_color = mixed;
}

[[gnu::always_inline]] inline void CVuriviruObject::StateScale(const SStateFrame& frame)
{
    const float p = frame.m_progress;
    const float sx = HasKeys(scale) ? Clamp(Sample(scale, p).y, 0.0f, 999.9f) : 1.0f;
    float sy = sx;
    // With separate axes a missing scale_y curve means 1, not a copy of the x scale: an x scale of
    // 2 then gives (2, 1).
    if (scale_two_dimensions)
        sy = HasKeys(scale_y) ? Clamp(Sample(scale_y, p).y, 0.0f, 999.9f) : 1.0f;
    m_absolute.m_scale = Vec2(sx, sy);
    m_absolute.m_depth = depth;
    m_absolute.m_depthBorder = depth_border;
}

// Hands out the two UV curves: uv_mask 0 moves only the sprite, 1 only the mask, and other values
// both. Both rectangles are written afresh on each run, which StateUVLinks needs, as it changes
// them in place and its mapping would otherwise pile up from frame to frame.
[[gnu::always_inline]] inline void CVuriviruObject::StateUVRects(const SStateFrame& frame)
{
    const bool fromParent = sprite_uv_from_parent && m_parent;
    // References to the pointers, so that choosing between the parent's curves and the node's own
    // copies no pointer.
    const CVuriviruCurvePtr& leftTop = fromParent ? m_parent->uv_left_top : uv_left_top;
    const CVuriviruCurvePtr& rightBottom = fromParent ? m_parent->uv_right_bottom : uv_right_bottom;
    const float p = frame.m_progress;
    const Vec2 lt = HasKeys(leftTop) ? Sample(leftTop, p) : Vec2::ZERO;
    const Vec2 rb = HasKeys(rightBottom) ? Sample(rightBottom, p) : Vec2::ONE;
    CTexture& sprite = m_absolute.m_sprite;
    CTexture& mask = m_absolute.m_mask;
    if (uv_mask == 1)
    {
        sprite.m_uvLeftTop = Vec2::ZERO;
        sprite.m_uvRightBottom = Vec2::ONE;
        mask.m_uvLeftTop = lt;
        mask.m_uvRightBottom = rb;
        return;
    }
    // StateTextureNames runs after this step, so the text tested here is the one the state already
    // held when the frame began.
    if (sprite.ShowsDynamicTexture() && !m_absolute.m_text.IsEmpty())
    {
        // The curves map into the text's area of the shared text texture.
        const float* extent = m_absolute.m_textExtent;
        const Vec2 e0(extent[0], extent[1]);
        const Vec2 e1(extent[2], extent[3]);
        // For an extent from 0.2 to 0.6 a curve value of 0.5 becomes 0.5 * 0.4 + 0.2 = 0.4.
        // Without keys the rectangle is the whole text area, not the whole shared texture.
        sprite.m_uvLeftTop = HasKeys(leftTop) ? Mul(lt, e1 - e0) + e0 : e0;
        sprite.m_uvRightBottom = HasKeys(rightBottom) ? Mul(rb, e1 - e0) + e0 : e1;
    }
    else
    {
        sprite.m_uvLeftTop = lt;
        sprite.m_uvRightBottom = rb;
    }
    mask.m_uvLeftTop = uv_mask == 0 ? Vec2::ZERO : lt;
    mask.m_uvRightBottom = uv_mask == 0 ? Vec2::ONE : rb;
}

// Settles the texture names and the text before StateTexturesAndSize loads or lays out anything.
// With sprite_from_parent the node's own mask, refraction and normal names still win, and the
// parent's fill in for empty ones.
[[gnu::always_inline]] inline void CVuriviruObject::StateTextureNames(SStateFrame& frame)
{
    frame.m_textCopied = false;
    CAbsoluteInfo& state = m_absolute;
    const auto assign = [](String& name, const String& value)
    {
        if (name != value)
            name = value;
    };
    if (sprite_from_parent && m_parent)
    {
        const CAbsoluteInfo& parent = m_parent->m_absolute;
        // A parent with a text revision of 0 or more hands over its text state as a whole.
        // m_textCopied then keeps the node's own text from overwriting it below.
        if (parent.m_textRevision >= 0)
        {
            state.CopyTextFrom(parent);
            frame.m_textCopied = true;
        }
        else
            assign(state.m_sprite.m_name, parent.m_sprite.m_name);
        assign(state.m_mask.m_name, sprite_mask.IsEmpty() ? parent.m_mask.m_name : sprite_mask);
        assign(state.m_refraction.m_name, sprite_refr.IsEmpty() ? parent.m_refraction.m_name : sprite_refr);
        assign(state.m_normal.m_name, sprite_normal.IsEmpty() ? parent.m_normal.m_name : sprite_normal);
    }
    else
    {
        assign(state.m_mask.m_name, sprite_mask);
        assign(state.m_refraction.m_name, sprite_refr);
        assign(state.m_normal.m_name, sprite_normal);
        PickSprite();
    }
    if (!frame.m_textCopied)
    {
        // Bound by reference, so a steady text costs only comparisons and no copy.
        const UniString& shown = text_from_parent && m_parent ? m_parent->m_absolute.m_text : text;
        // The second test catches an m_text that has been altered since it was last set here, and
        // puts the padded text back. m_textSpaced keeps that padded form, so PadIconSpacing runs
        // again only when one of the tests fails.
        if (state.m_textSource != shown || state.m_text != state.m_textSpaced)
        {
            state.m_textSource = shown;
            state.m_textSpaced = shown.IsEmpty() ? shown : PadIconSpacing(shown);
            state.m_text = state.m_textSpaced;
        }
    }
}

// Loads the textures and derives the size, in an order that depends on the text. Normally the
// sprite comes first, because its size may enter the node's size; a text that is split or scaled
// to fit needs the node's size first, so its sprite is made after the switch.
void CVuriviruObject::StateTexturesAndSize(SStateFrame& frame, const CAbsoluteInfo& parent,
                                           const CVuriviruAtlasPtr& atlas)
{
    CAbsoluteInfo& state = m_absolute;
    const bool textWaits =
        !state.m_text.IsEmpty() && (text_auto_split || (text_font_auto_scale > 0.0f && text_font_auto_scale_type != 3));
    // Cleared on each run, because StateUVLinks takes a pointer that is not null as a sign that
    // the slot lies in the atlas.
    frame.m_spriteEntry = nullptr;
    frame.m_maskEntry = nullptr;
    if (!frame.m_textCopied && !textWaits)
        CreateTexture(state.m_sprite, atlas, false, true, &frame.m_spriteEntry);
    CreateTexture(state.m_mask, atlas, false, false, &frame.m_maskEntry);
    CreateTexture(state.m_refraction, atlas, true, false, nullptr);
    CreateTexture(state.m_normal, atlas, false, false, nullptr);

    const Vec2 s = state.m_scale;
    const Vec2 b = base_size;
    // Taken after the first CreateTexture, so it is the size of the sprite just loaded. For a
    // waiting text it is still the earlier one, which is why type 1 does not use it then.
    const Vec2 texture = state.m_sprite.m_size;
    const float width = frame.m_viewportWidth;
    const float height = frame.m_viewportHeight;
    const bool parentHasTexture = m_parent && m_parent->m_absolute.m_sprite.m_res;
    // The type says what base_size is a share of: the texture, nothing (plain units), the parent,
    // the viewport, or one axis of each.
    switch (base_size_type)
    {
        case 1:
            if (textWaits)
                state.m_size = Mul(Mul(s, b), parent.m_size);
            else
                state.m_size = state.m_sprite.m_res ? Mul(Mul(s, b), texture) : Vec2::ZERO;
            break;
        case 2: state.m_size = Mul(s, b); break;
        case 3:
            // Keeps the proportion between the two textures and leaves base_size out: a texture 50
            // wide under a parent texture 200 wide, on a parent shown 400 wide, comes out 100
            // wide. If either texture is missing, the node is sized as a share of the parent.
            if (parentHasTexture && state.m_sprite.m_res)
            {
                const Vec2 parentTexture = m_parent->m_absolute.m_sprite.m_size;
                const Vec2 ratio(texture.x / parentTexture.x, texture.y / parentTexture.y);
                state.m_size = Mul(Mul(s, parent.m_size), ratio);
            }
            else
                state.m_size = Mul(Mul(s, b), parent.m_size);
            break;
        case 4: state.m_size = Mul(Mul(s, b), Vec2(width, height)); break;
        case 5: state.m_size = Mul(Mul(s, b), Vec2(parent.m_size.x, height)); break;
        case 6: state.m_size = Mul(Mul(s, b), Vec2(width, parent.m_size.y)); break;
        default: state.m_size = Mul(Mul(s, b), parent.m_size); break;
    }
    // The size is known by now, so the waiting text can be made. This also runs for a text copied
    // from the parent.
    if (textWaits)
        CreateTexture(state.m_sprite, atlas, false, true, &frame.m_spriteEntry);
    // The height of a laid-out text: its lines in the chosen font, or its
    // share of the lines allowed.
    if (!state.m_text.IsEmpty() && text_max_lines > 0)
    {
        if (text_font_auto_scale > 0.0f)
        {
            const float fontHeight = GFontRender.GetFontHeight(state.m_textFontResource);
            state.m_size.y = (state.m_textSpecial ? 0.4f * fontHeight : 0.0f) +
                             VUIFontMultiLineGap.GetFloat() * state.m_textLinesGap *
                                 static_cast<float>(state.m_textLineCount) * fontHeight * state.m_textFontScale;
        }
        else
            state.m_size.y =
                (static_cast<float>(state.m_textLineCount) / static_cast<float>(text_max_lines)) * state.m_size.y;
    }
}

// Corrects the size in steps that build on each other: aspect, fit to parent, margins, then an
// axis tied to the other. The anchor shift has to stay last, since it moves the node by half of
// the final size.
[[gnu::always_inline]] inline void CVuriviruObject::StateAspectAndMargins(const SStateFrame& frame,
                                                                          const CAbsoluteInfo& parent)
{
    CAbsoluteInfo& state = m_absolute;
    Vec2& size = state.m_size;
    const Vec2 texture = state.m_sprite.m_size;
    const Vec2 mask = state.m_mask.m_size;
    const bool hasMask = !state.m_mask.m_name.IsEmpty();

    if (!link_uv_right_bottom_to_size && texture.x > 0.0f && !sprite_keep_aspect.IsEmpty())
    {
        // The shape of the visible part relative to the whole texture: showing the left half gives
        // 0.5. The absolute value lets mirrored rectangles through. A text keeps 1, as its
        // rectangle is a piece of the shared text texture.
        float r = 1.0f;
        if (state.m_text.IsEmpty())
        {
            const Vec2 lt = state.m_sprite.m_uvLeftTop;
            const Vec2 rb = state.m_sprite.m_uvRightBottom;
            r = std::fabs((rb.x - lt.x) / (rb.y - lt.y));
        }
        // Carries an uneven scale into the ratio, so that the aspect correction does not undo it.
        // A y scale of zero is left out to avoid dividing by it.
        if (state.m_scale.y > 0.0f)
            r = r * state.m_scale.x / state.m_scale.y;
        // With a texture of 200 by 100, r at 0.5 and a width of 100, the height becomes 100 * 100
        // / (0.5 * 200) = 100: the visible half is square and stays so.
        if (sprite_keep_aspect == KeepX)
            size.y = size.x * texture.y / (r * texture.x);
        else if (sprite_keep_aspect == KeepY)
            size.x = r * size.y * texture.x / texture.y;
        else if (hasMask && sprite_keep_aspect == KeepXMask)
            size.y = size.x * mask.y / (r * mask.x);
        else if (hasMask && sprite_keep_aspect == KeepYMask)
            size.x = r * size.y * mask.x / mask.y;
    }

    // Shrinks both axes by the same factor and never enlarges. A node of 400 by 200 in a parent of
    // 200 by 50 becomes 200 by 100 and then 100 by 50; the second step only makes the width
    // smaller, so the first limit still holds.
    if (fit_to_parent && m_parent)
    {
        if (size.x > parent.m_size.x)
        {
            size.y = size.y * parent.m_size.x / size.x;
            size.x = parent.m_size.x;
        }
        if (size.y > parent.m_size.y)
        {
            size.x = size.x * parent.m_size.y / size.y;
            size.y = parent.m_size.y;
        }
    }

    if (std::fabs(size_margin.x) > 1e-7f || std::fabs(size_margin.y) > 1e-7f)
    {
        const Vec2 m = size_margin;
        // Both axes are worked out from the size before the margin. A margin of 0.1 on 200 by 100
        // gives 220 by 110 with type 0 and 210 by 110 with type 1. As this follows the fit, a
        // positive margin may reach beyond the parent.
        const float w = size.x;
        const float h = size.y;
        switch (size_margin_type)
        {
            case 0: size = Vec2(w + m.x * w, h + m.y * h); break;
            case 1: size = Vec2(w + m.x * h, h + m.y * h); break;
            case 2: size = Vec2(w + m.x * w, h + m.y * w); break;
            case 3: size = Vec2(w + m.x * frame.m_viewportHeight, h + m.y * frame.m_viewportHeight); break;
            case 4: size = Vec2(w + m.x * frame.m_viewportWidth, h + m.y * frame.m_viewportWidth); break;
            default: break;
        }
    }

    // A negative base size ties that axis to the other one: an x of -2 with a height of 50 gives a
    // width of 100. This replaces whatever the steps above made of that axis.
    if (base_size.x < 0.0f)
        size.x = std::fabs(base_size.x) * size.y;
    else if (base_size.y < 0.0f)
        size.y = std::fabs(base_size.y) * size.x;

    // Until here m_position is the anchor point; from here on it is the node's centre. A left
    // anchor puts the centre half a width further along x, and words that name no side leave it on
    // the point.
    if (anchor_horizontal == Left)
        state.m_position.x += 0.5f * size.x;
    else if (anchor_horizontal == Right)
        state.m_position.x -= 0.5f * size.x;
    if (anchor_vertical == Top)
        state.m_position.y -= 0.5f * size.y;
    else if (anchor_vertical == Bottom)
        state.m_position.y += 0.5f * size.y;
}

// Finishes the UV rectangles once the size is final. The links work in the node's own 0 to 1
// range, so they must come before the move into the atlas, and StatePolygon must come after both.
[[gnu::always_inline]] inline void CVuriviruObject::StateUVLinks(const SStateFrame& frame,
                                                                 const CVuriviruAtlasPtr& atlas)
{
    CAbsoluteInfo& state = m_absolute;
    CTexture& sprite = state.m_sprite;
    CTexture& mask = state.m_mask;
    const bool hasMask = !mask.m_name.IsEmpty();
    if (link_uv_right_bottom_to_left_top)
        sprite.m_uvRightBottom = sprite.m_uvLeftTop + link_uv_right_bottom_to_left_top_factor;
    if (link_uv_right_bottom_to_size)
    {
        const Vec2 texture = sprite.m_size;
        const Vec2 maskSize = mask.m_size;
        // The visible part grows with the node instead of the picture stretching: with a factor of
        // 0.005 a width of 200 shows the full range and a width of 100 shows half of it.
        float ux = state.m_size.x * link_uv_right_bottom_to_size_factor;
        float uy = state.m_size.y * link_uv_right_bottom_to_size_factor;
        if (sprite_keep_aspect == KeepX)
            uy *= texture.y / texture.x;
        else if (sprite_keep_aspect == KeepY)
            ux *= texture.x / texture.y;
        else if (hasMask && sprite_keep_aspect == KeepXMask)
            uy *= maskSize.y / maskSize.x;
        else if (hasMask && sprite_keep_aspect == KeepYMask)
            ux *= maskSize.x / maskSize.y;
        sprite.m_uvRightBottom =
            Vec2(Clamp(ux * sprite.m_uvRightBottom.x, 0.0f, 1.0f), Clamp(uy * sprite.m_uvRightBottom.y, 0.0f, 1.0f));
    }
    // Maps a position within the entry to one within the whole atlas: for an entry at 0.5 with a
    // size of 0.25, 1 becomes 0.75.
    const auto intoEntry = [](CTexture& slot, const CVuriviruAtlas::CAtlasEntry& entry)
    {
        slot.m_uvLeftTop = Mul(slot.m_uvLeftTop, entry.m_uvSize) + entry.m_uv;
        slot.m_uvRightBottom = Mul(slot.m_uvRightBottom, entry.m_uvSize) + entry.m_uv;
    };
    if (frame.m_spriteEntry)
        intoEntry(sprite, *frame.m_spriteEntry);
    // A node without a mask name takes over the rectangle of the tree's base mask, but only when
    // an atlas is in use.
    if (frame.m_maskEntry)
        intoEntry(mask, *frame.m_maskEntry);
    else if (!hasMask && atlas && m_rootInfo && m_rootInfo->m_baseMask)
    {
        mask.m_uvLeftTop = m_rootInfo->m_baseMask->m_uvLeftTop;
        mask.m_uvRightBottom = m_rootInfo->m_baseMask->m_uvRightBottom;
    }
}

// Builds the four corners on the screen from the final size, position, rotation and UVs. StateClip
// cuts these points afterwards and needs the pivot and centre left in the frame.
[[gnu::always_inline]] inline void CVuriviruObject::StatePolygon(SStateFrame& frame)
{
    CAbsoluteInfo& state = m_absolute;
    const float hw = 0.5f * state.m_size.x;
    const float hh = 0.5f * state.m_size.y;
    Vec2 centre = state.m_position;
    // The pivot is the way from the turning point to the node's centre, and centre becomes the
    // turning point itself. A left-anchored node 100 wide at an anchor x of 300 has its position
    // at 350; here pivot.x is 50 and centre.x 300, so unturned it still spans 300 to 400.
    Vec2 pivot = Vec2::ZERO;
    if (rotation_relative_to_anchor)
    {
        // The node turns about its anchor point instead of its centre.
        if (anchor_vertical == Top)
        {
            pivot.y = -hh;
            centre.y += hh;
        }
        else if (anchor_vertical == Bottom)
        {
            pivot.y = hh;
            centre.y -= hh;
        }
        if (anchor_horizontal == Left)
        {
            pivot.x = hw;
            centre.x -= hw;
        }
        else if (anchor_horizontal == Right)
        {
            pivot.x = -hw;
            centre.x += hw;
        }
    }
    const float left = pivot.x - hw;
    const float right = pivot.x + hw;
    const float top = pivot.y - hh;
    const float bottom = pivot.y + hh;

    // Works on the box before it is turned. The side with the smaller coordinate is tested first,
    // so a node too large for the viewport is lined up there. With a margin of 0.05 on a width of
    // 1920, a left edge at 40 is moved by 56 to reach 96.
    if (keep_inside_viewport)
    {
        const float mx = inside_viewport_margin.x * frame.m_viewportWidth;
        const float my = inside_viewport_margin.y * frame.m_viewportHeight;
        Vec2 move = Vec2::ZERO;
        if (frame.m_viewportX + mx > centre.x + left)
            move.x = frame.m_viewportX + mx - (centre.x + left);
        else if (centre.x + right > frame.m_viewportX + frame.m_viewportWidth - mx)
            move.x = frame.m_viewportX + frame.m_viewportWidth - mx - (centre.x + right);
        if (frame.m_viewportY + my > centre.y + top)
            move.y = frame.m_viewportY + my - (centre.y + top);
        else if (centre.y + bottom > frame.m_viewportY + frame.m_viewportHeight - my)
            move.y = frame.m_viewportY + frame.m_viewportHeight - my - (centre.y + bottom);
        centre += move;
        // The position moves along with the corners, so children placed from it follow.
        state.m_position += move;
    }

    const Vec2 slt = state.m_sprite.m_uvLeftTop;
    const Vec2 srb = state.m_sprite.m_uvRightBottom;
    const Vec2 mlt = state.m_mask.m_uvLeftTop;
    const Vec2 mrb = state.m_mask.m_uvRightBottom;
    if (state.m_points.Capacity() < 4)
        state.m_points.Reserve(4);
    // Clipping may have left another number of points in the last frame, so the polygon starts
    // from four again.
    state.m_points.Resize(4);
    // Each corner turned by the node's rotation and moved to the centre.
    const float c = state.m_cosRotation;
    const float s = state.m_sinRotation;
    const auto corner = [&](float x, float y, float u, float v, float mu, float mv)
    { return CVuriviruPoint{x * c - y * s + centre.x, x * s + y * c + centre.y, u, v, mu, mv}; };
    CVuriviruPoint* points = state.m_points.Data();
    // The corners run round the rectangle, so neighbouring points share an edge. The corners with
    // the smaller y take the v of the right-bottom UV, which turns the picture over along y.
    points[0] = corner(left, top, slt.x, srb.y, mlt.x, mrb.y);
    points[1] = corner(right, top, srb.x, srb.y, mrb.x, mrb.y);
    points[2] = corner(right, bottom, srb.x, slt.y, mrb.x, mlt.y);
    points[3] = corner(left, bottom, slt.x, slt.y, mlt.x, mlt.y);
    // The clip polygon of the clipping curve turns about the same centre.
    frame.m_pivot = pivot;
    frame.m_centre = centre;
}

// Cuts the corners first with the node's own clipping curve and then with at most one other
// polygon, chosen by the settings.
[[gnu::always_inline]] inline void CVuriviruObject::StateClip(const SStateFrame& frame, const CAbsoluteInfo& parent)
{
    CAbsoluteInfo& state = m_absolute;
    // Fewer than three keys enclose no area and are ignored.
    if (clipping && clipping->m_nodes.Count() >= 3)
    {
        const float hw = 0.5f * state.m_size.x;
        const float hh = 0.5f * state.m_size.y;
        const float c = state.m_cosRotation;
        const float s = state.m_sinRotation;
        TVuriviruPoints& polygon = ClipBuffer();
        polygon.Resize(clipping->m_nodes.Count());
        for (uint32_t i = 0; i < polygon.Count(); ++i)
        {
            // The keys are shares of the node's size, so 0.5 is its middle: with a width of 200
            // and no pivot, 100 - 100 puts it on the centre. The point is then turned just as the
            // corners are, which keeps the cut fixed to the node.
            const Vec2 key = clipping->m_nodes[i].m_value;
            const float x = key.x * state.m_size.x + frame.m_pivot.x - hw;
            const float y = key.y * state.m_size.y + frame.m_pivot.y - hh;
            polygon[i] = CVuriviruPoint{x * c - y * s + frame.m_centre.x, x * s + y * c + frame.m_centre.y};
        }
        // The same array is both input and result, so Clip2D has to cope with that. The same holds
        // for the call at the end.
        Clip2D(state.m_points, polygon, state.m_points);
    }

    // The first match wins: the viewport, the parent, the nearest ancestor with clip_children, and
    // last the root if the tree clips to it. An ancestor's m_points are what its own clipping
    // left, so they can be smaller than its rectangle.
    const CAbsoluteInfo* by = nullptr;
    if (clip_to_viewport)
        by = m_rootInfo;
    else if (clip_to_parent)
        by = &parent;
    else
    {
        for (const CVuriviruObject* up = m_parent.Get(); up && !by; up = up->m_parent.Get())
            if (up->clip_children)
                by = &up->m_absolute;
        if (!by && m_rootInfo && m_rootInfo->m_clipToRoot)
            by = m_rootInfo;
    }
    if (by)
        Clip2D(state.m_points, by->m_points, state.m_points);
}

// Runs the steps in an order they depend on, each reading what earlier ones left in the frame and
// in m_absolute. The atlas and root record come first, the scale before the size, the size before
// anchoring and UV links, and the polygon only after all of these. The parent's state must already
// be up to date for this frame.
void CVuriviruObject::StateSteps(SStateFrame& frame, const CAbsoluteInfo& parent, CVuriviruAtlasPtr& atlas)
{
    StateAtlas(frame, atlas);
    StateRootInfo(parent, atlas);
    StateProgress(frame);
    // Before the node's start no sounds are checked, although the rest of its state is still
    // worked out.
    if (m_delta >= frame.m_start)
        CheckSounds(m_delta, frame.m_start, frame.m_length);
    StatePosition(frame, parent);
    StateRotation(frame, parent);
    StateAlpha(frame, parent);
    StatePostProcess(frame);
    StateColor(frame, parent);
    StateScale(frame);
    StateUVRects(frame);
    StateTextureNames(frame);
    StateTexturesAndSize(frame, parent, atlas);
    StateAspectAndMargins(frame, parent);
    StateUVLinks(frame, atlas);
    UpdateExternalVuriviru();
    PickRandomChild();
    StatePolygon(frame);
    StateClip(frame, parent);
}
