// The .aix file of a Vuriviru tree: every setting as an attribute of its
// object element (read by name, written in a fixed order and only when it
// says something), curves as "curve" elements, children as nested object
// elements; and the file operations over it, the cached load and the save.
//
// Files are outside input: every read is bounded (MaxFileDepth levels of
// objects), and a bad element fails the read without a message; the manager
// names the file in its one error line.

#include "core/files/FileSystem.h"
#include "core/system/NativePath.h"
#include "engine/console/CVar.h"
#include "engine/vuriviru/VuriviruObject.h"
#include "engine/vuriviru/VuriviruManager.h"
#include "game/GlobalNames.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwchar>

// Turns a tree of CVuriviruObject nodes into nested XML elements and back, and loads or saves such
// trees by file name. SetXML enters ReadTree, which clears the node, reads its attributes, then
// goes through the child elements: curves go to LoadCurve, objects to ReadTree again one level
// deeper. GetXML mirrors this through WriteTree and WriteAttributes, in the order attributes,
// curves, child objects. The FileCurves table drives both directions. WriteAttributes leaves out
// values that the reader fills in by itself, so a changed fallback on one side needs the same
// change on the other. Save builds the whole element tree before it touches the disk.
extern CVar VVuriviruAtlasEnabled; // "a_atlas_enabled"

namespace
{
using TCurveMember = CVuriviruCurvePtr CVuriviruObject::*;

// A curve setting as the file names it, in the writer's order. A curve that
// holds only its neutral node says nothing and is neither kept nor written.
struct SFileCurve
{
    // A pointer to member, so one table serves every node: ReadTree clears and fills curves
    // through it, WriteTree reads them, and LoadCurve finds a curve's row by comparing addresses.
    TCurveMember m_member;
    // Points at the global name instead of holding its text, so filling the table does not depend
    // on those strings being constructed first.
    const String* m_name;
    // When false, only a curve without nodes is neutral; a single node is then kept whatever its
    // value.
    bool m_hasNeutral;
    // Looked at only when m_hasNeutral is set.
    Vec2 m_neutral;
};

// Rows are in the order in which the curves are written. A curve member without a row here is not
// cleared by ReadTree, cannot be named in a file and is not saved. Names must differ, because
// ReadTree keeps the last row that matches.
const SFileCurve FileCurves[] = {
    {&CVuriviruObject::position, &GVuriviruPosition, true, {0.5f, 0.5f}},
    {&CVuriviruObject::speed, &GVuriviruSpeed, false, {}},
    {&CVuriviruObject::rotation, &GVuriviruRotation, false, {}},
    {&CVuriviruObject::scale, &GVuriviruScale, false, {}},
    {&CVuriviruObject::scale_y, &GVuriviruScaleY, false, {}},
    {&CVuriviruObject::alpha, &GVuriviruAlpha, false, {}},
    {&CVuriviruObject::alpha_test_ref, &GVuriviruAlphaTestRef, false, {}},
    {&CVuriviruObject::color, &GVuriviruColor, false, {}},
    {&CVuriviruObject::uv_left_top, &GVuriviruUVLeftTop, true, {0.0f, 0.0f}},
    {&CVuriviruObject::uv_right_bottom, &GVuriviruUVRightBottom, true, {1.0f, 1.0f}},
    {&CVuriviruObject::clipping, &GVuriviruClipping, false, {}},
    {&CVuriviruObject::intensity, &GVuriviruIntensity, false, {}},
    {&CVuriviruObject::chromatc_aberration_x, &GVuriviruPostProcessChromaticAberrationX, false, {}},
    {&CVuriviruObject::chromatc_aberration_y, &GVuriviruPostProcessChromaticAberrationY, false, {}},
    {&CVuriviruObject::distortion_height, &GVuriviruPostProcessDistortionHeight, false, {}},
    {&CVuriviruObject::distortion_position, &GVuriviruPostProcessDistortionPosition, false, {}},
    {&CVuriviruObject::desaturation_strength, &GVuriviruPostProcessDesaturationStrength, false, {}},
};

// True when the curve says nothing beyond what a missing curve says.
bool IsNeutral(const SFileCurve& kind, const CCurve2D& curve)
{
    // This must come first: it covers every kind, and the code below reads node 0.
    if (curve.m_nodes.Empty())
        return true;
    // Two or more nodes are never neutral, even when each of them holds the neutral value.
    if (!kind.m_hasNeutral || curve.m_nodes.Count() != 1)
        return false;
    // Only the node's value counts, and it is compared exactly: for position, (0.5, 0.5) is
    // neutral and (0.5, 0.51) is kept.
    const Vec2& value = curve.m_nodes[0].m_value;
    return value.x == kind.m_neutral.x && value.y == kind.m_neutral.y;
}

// --- Reading one attribute; null or the absent value when it is missing ---

const String* Find(const CFileDataSimpleXMLNode& element, const String& name)
{
    // The result points into the element's own attributes, so it must not outlive them. Null means
    // the attribute is missing, which the readers below tell apart from one whose text is
    // unusable.
    const auto* found = element.m_attributes.Find(name);
    return found ? &found->second : nullptr;
}

float ReadNumber(const CFileDataSimpleXMLNode& element, const String& name, float absent)
{
    // The absent value stands in only for a missing attribute. Text without a number reads 0, and
    // anything after the number is ignored: "12abc" gives 12 and "abc" gives 0.
    const String* text = Find(element, name);
    return text ? static_cast<float>(std::strtod(text->c_str(), nullptr)) : absent;
}

int32_t ReadInteger(const CFileDataSimpleXMLNode& element, const String& name, int32_t absent)
{
    // As with ReadNumber, a present attribute without digits reads 0, not the absent value.
    const String* text = Find(element, name);
    if (!text)
        return absent;
    // strtol as a 32-bit long has it: past the range the value saturates.
    const long value = std::strtol(text->c_str(), nullptr, 10);
    // Where long has 64 bits strtol does not saturate at the 32-bit limits, so the clamp does it:
    // "3000000000" gives 2147483647 on either width.
    return static_cast<int32_t>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

// True unless the text is exactly "0".
bool ReadFlag(const CFileDataSimpleXMLNode& element, const String& name, bool absent)
{
    // Lenient on purpose of the format: "false" and "00" both read true. Compare ReadStrictFlag,
    // which takes the same texts as false.
    const String* text = Find(element, name);
    return text ? !(*text == String0) : absent;
}

// True only when the text is exactly "1".
bool ReadStrictFlag(const CFileDataSimpleXMLNode& element, const String& name)
{
    // The null test must come before the comparison. "true" and "01" read false here, and so does
    // a missing attribute, so no absent value is passed in.
    const String* text = Find(element, name);
    return text && *text == String1;
}

// "(x,y)"; any other text keeps the value held.
void ReadPair(const CFileDataSimpleXMLNode& element, const String& name, Vec2& value)
{
    // Both numbers go to locals first, so a half match such as "(3" returns 1 and leaves the value
    // whole. The closing bracket is not checked. A missing attribute also keeps the value, so a
    // node read a second time retains its earlier pair.
    const String* text = Find(element, name);
    float x = 0.0f;
    float y = 0.0f;
    if (text && std::sscanf(text->c_str(), "(%g,%g", &x, &y) == 2)
        value = Vec2(x, y);
}

// Hexadecimal after one optional '#'; text without digits reads 0.
void ReadColor(const CFileDataSimpleXMLNode& element, const String& name, uint32_t& value, uint32_t forcedBits)
{
    // The forced bits are set on top of whatever was parsed: with 0xFF000000, a parsed 0x00123456
    // becomes 0xFF123456. A missing attribute leaves the value untouched, without the forced bits
    // being applied.
    if (const String* text = Find(element, name))
        value = text->ToColor() | forcedBits;
}

String ReadName(const CFileDataSimpleXMLNode& element, const String& name, const String& absent)
{
    const String* text = Find(element, name);
    return text ? *text : absent;
}

String ReadTextureName(const CFileDataSimpleXMLNode& element, const String& name)
{
    // Texture names pass through CFileSystem::FileName here and again in WriteAttributes, whereas
    // names read by ReadName are taken as they stand.
    const String* text = Find(element, name);
    return text ? CFileSystem::FileName(*text) : StringEmpty;
}

// True when every character is a blank or a control character.
template <class TChar>
bool IsBlank(const TChar* text)
{
    // The cast to unsigned matters for multibyte text: where char is signed, the byte 0xC3 is -61,
    // which would compare as below 32; cast, it becomes 4294967235 and counts as visible.
    for (; *text; ++text)
        if (static_cast<uint32_t>(*text) > 32)
            return false;
    // Text without any characters ends up here too, so it is blank.
    return true;
}

// The locale's multibyte text of the file (UTF-8 in the game).
UniString ReadText(const CFileDataSimpleXMLNode& element, const String& name)
{
    const String* text = Find(element, name);
    // Text of blanks alone is treated like a missing attribute. As soon as one character is
    // visible, the whole text is kept, with its leading and trailing blanks.
    if (!text || IsBlank(text->c_str()))
        return UniStringEmpty;
    return UniString::FromString(*text);
}

// --- Writing ---

String WriteNumber(float value) { return String::PrintfToString("%g", static_cast<double>(value)); }
String WriteInteger(int32_t value) { return String::PrintfToString("%d", value); }
// Returns a reference to one of two global strings, so no string is built per flag.
const String& WriteFlag(bool value) { return value ? String1 : String0; }

// Wide text in the locale's multibyte form, several bytes a character where
// it needs them; the text ends at a character the locale cannot hold.
String WriteText(const UniString& text)
{
    // Bytes are gathered in a growing array because the length is not known from the character
    // count: one wide character may give up to MB_LEN_MAX bytes.
    TDynArray<char> bytes;
    // Carried from one character to the next, as wcrtomb requires for encodings with shift states.
    std::mbstate_t state{};
    for (const wchar_t* at = text.c_str(); *at; ++at)
    {
        char converted[MB_LEN_MAX];
        const size_t used = std::wcrtomb(converted, *at, &state);
        // This is wcrtomb's error result; without the test it would be used as an enormous byte
        // count in the copy below.
        if (used == static_cast<size_t>(-1))
            break;
        // wcrtomb does not terminate what it writes for an ordinary character, so exactly the
        // reported number of bytes is taken.
        for (size_t i = 0; i < used; ++i)
            bytes.PushBack(converted[i]);
    }
    // The string is built from a C string, so the terminator is needed; it also gives the array
    // one element when the text is empty.
    bytes.PushBack(0);
    return String(bytes.Data());
}
} // namespace

// --- Reading ---

bool CVuriviruObject::SetXML(const CFileDataSimpleXMLNodePtr& element, const String& fileName, String* reason)
{
    // A null element fails before the node is changed. The root counts as level 1, so MaxFileDepth
    // includes it.
    return element && ReadTree(*element, fileName, 1, reason);
}

// Reads an element into this node and, recursively, into new child nodes. The old content is
// dropped before anything is checked, so after a failure the node holds what was read up to the
// bad element, not its former state. The reason may be null.
bool CVuriviruObject::ReadTree(const CFileDataSimpleXMLNode& element, const String& fileName, int level, String* reason)
{
    // Only the root gets the file's name; the recursive call below hands an empty one to the
    // children.
    m_fileName = fileName;
    m_stereoDepth = 0.0f;
    // Has to happen before the loop, or reading a node again would add the new children to the old
    // ones.
    DestroyChildren();
    // Comes ahead of the child elements because the messages below quote the id it reads.
    ReadAttributes(element);
    // A curve the element does not list is absent, also on a node read again.
    for (const SFileCurve& kind : FileCurves)
        this->*kind.m_member = nullptr;
    // Stores the message when the caller wants one and yields false, so that a failure is a single
    // return statement.
    const auto refuse = [&](const String& why)
    {
        if (reason)
            *reason = why;
        return false;
    };
    // Curves and objects may be mixed in any sequence; the children are added in the order in
    // which their elements stand.
    for (const CFileDataSimpleXMLNodePtr& child : element.m_children)
    {
        if (child->m_name == GVuriviruElementCurve)
        {
            // A curve is identified by its id attribute, not by its element name, which is the
            // same for all curves.
            const String curveName = child->GetProperty(GVuriviruId, StringEmpty);
            const SFileCurve* kind = nullptr;
            for (const SFileCurve& candidate : FileCurves)
                if (*candidate.m_name == curveName)
                    kind = &candidate;
            if (!kind)
                return refuse(
                    String::PrintfToString("object \"%s\" has an unknown curve \"%s\"", id.c_str(), curveName.c_str()));
            // The member itself is handed over by reference, because LoadCurve recognises the kind
            // by the member's address; a local copy of the pointer would lose its neutral value.
            // The arrow binds first, so this selects the member that the row names.
            if (!LoadCurve(this->*kind->m_member, child))
                return refuse(String::PrintfToString("the curve \"%s\" of object \"%s\" cannot be read",
                                                     curveName.c_str(), id.c_str()));
        }
        else if (child->m_name == GVuriviruElementObject && level < MaxFileDepth)
        {
            // Reached only below the depth limit, which bounds the recursion: a node at level
            // MaxFileDepth may hold curves but no objects.
            const CVuriviruObjectPtr node(new CVuriviruObject());
            // The same reason pointer goes down, so the message comes from the innermost object
            // that failed.
            if (!node->ReadTree(*child, StringEmpty, level + 1, reason))
            {
                // The node was never added here, so it is torn down on its own, along with any
                // children it had already taken. The return bypasses refuse to keep the inner
                // message.
                node->Destroy();
                return false;
            }
            // A child is attached only once its whole subtree has been read.
            AddItem(node, true);
        }
        else if (child->m_name == GVuriviruElementObject)
        {
            // The element name is right but the level is used up: at level MaxFileDepth the child
            // would be one level too deep. The read fails instead of dropping the subtree.
            return refuse(String::PrintfToString("objects are nested deeper than %d levels", MaxFileDepth));
        }
        else
        {
            // Unknown elements fail the read, while unknown attributes go unnoticed, since
            // attributes are only looked up by name.
            return refuse(String::PrintfToString("object \"%s\" holds an element <%s>, neither a curve nor an object",
                                                 id.c_str(), child->m_name.c_str()));
        }
    }
    return true;
}

// Reads one curve and leaves it null when it failed or says nothing. The result tells only whether
// reading worked: a neutral curve gives true with a null pointer. The argument must be the node's
// own member for its neutral value to be found.
bool CVuriviruObject::LoadCurve(CVuriviruCurvePtr& curve, const CFileDataSimpleXMLNodePtr& element)
{
    // The next line uses the curve without a test, so it has to exist from here on.
    CheckCurve(curve);
    const bool read = curve->SetXML(element);
    for (const SFileCurve& kind : FileCurves)
    {
        // Compares the addresses of the pointers, not the curves they point to, to find which
        // setting was passed in.
        if (&(this->*kind.m_member) != &curve)
            continue;
        // With the curve dropped, a file that lists a neutral curve and one that omits it give the
        // same node.
        if (!read || IsNeutral(kind, *curve))
            curve = nullptr;
        return read;
    }
    // For a curve that is not in the table no neutral value is known, so only an empty one is
    // dropped.
    if (!read || curve->m_nodes.Empty())
        curve = nullptr;
    return read;
}

// Sets the node's settings from the attributes. Most fall back to a fixed value when missing. The
// pairs, the colours, text_align, the distortion numbers and the sound deltas keep what the node
// holds instead, so for them the result depends on whether the node is new or is being read again.
void CVuriviruObject::ReadAttributes(const CFileDataSimpleXMLNode& e)
{
    id = ReadName(e, GVuriviruId, StringEmpty);
    timeline_start = ReadNumber(e, GVuriviruTimelineStart, 0.0f);
    // m_startDelta, like m_deltaLength, m_reversedOriginal and m_visibleOriginal below, has no
    // attribute of its own: it copies the setting just read, so it must follow that line.
    // WriteAttributes saves the setting, not the copy.
    m_startDelta = timeline_start;
    timeline_length = ReadNumber(e, GVuriviruTimelineLength, 0.0f);
    m_deltaLength = timeline_length;
    timeline_loop = ReadFlag(e, GVuriviruTimelineLoop, false);
    timeline_reversedp = ReadFlag(e, GVuriviruTimelineReversed, false);
    m_reversedOriginal = timeline_reversedp;
    timeline_loops_repeat = ReadInteger(e, GVuriviruTimelineLoopsRepeat, 0);
    // From here the two flag readers are mixed, and the choice is part of the format: "true"
    // switches timeline_loop on but leaves this one off.
    timeline_loop_start_random = ReadStrictFlag(e, GVuriviruTimelineLoopStartRandom);
    timeline_loop_start_random_every = ReadStrictFlag(e, GVuriviruTimelineLoopStartRandomEvery);
    ReadPair(e, GVuriviruTimelineLoopStartRandomPosition, timeline_loop_start_random_pos);
    // Held as a number, of which this reader produces only 0 and 1; the writer tests for anything
    // but 0.
    timeline_keep_final_visible = ReadFlag(e, GVuriviruTimelineVisibleAfterFinish, false) ? 1u : 0u;
    timeline_visible_before_start = ReadFlag(e, GVuriviruTimelineVisibleBeforeStart, false);
    random_child_visible = ReadFlag(e, GVuriviruRandomChildVisible, false);
    base_size_type = ReadInteger(e, GVuriviruBaseSizeType, 0);
    base_position_type = ReadInteger(e, GVuriviruBasePositionType, 0);
    base_position_horizontal = ReadName(e, GVuriviruBasePositionHorizontal, GVuriviruAlignCenter);
    base_position_vertical = ReadName(e, GVuriviruBasePositionVertical, GVuriviruAlignMiddle);
    ReadPair(e, GVuriviruBaseSize, base_size);
    depth = ReadNumber(e, GVuriviruDepth, 0.0f);
    depth_border = ReadFlag(e, GVuriviruDepthBorder, false);
    ReadPair(e, GVuriviruInsideViewportMargin, inside_viewport_margin);
    ReadPair(e, GVuriviruSizeMargin, size_margin);
    size_margin_type = ReadInteger(e, GVuriviruSizeMarginType, 0);
    // The console variable is consulted while reading, so changing it later does not affect nodes
    // already read. At 0 the attribute is ignored even when the file has it.
    atlas = VVuriviruAtlasEnabled.GetInt() == 0 ? StringEmpty : ReadName(e, GVuriviruAtlas, StringEmpty);
    sprite_base_mask = ReadName(e, GVuriviruSpriteBaseMask, StringEmpty);
    sprite = ReadTextureName(e, GVuriviruSprite);
    sprite_keep_aspect = ReadName(e, GVuriviruSpriteKeepAspect, StringEmpty);
    // On unless the file says "0", which is why the writer mentions this flag only when it is off.
    // The same holds for visible and rotation_relative_to_anchor.
    sprite_render = ReadFlag(e, GVuriviruSpriteRender, true);
    sprite_from_parent = ReadStrictFlag(e, GVuriviruSpriteFromParent);
    sprite_uv_from_parent = ReadStrictFlag(e, GVuriviruSpriteUVFromParent);
    sprite_mask = ReadTextureName(e, GVuriviruSpriteMask);
    sprite_refr = ReadTextureName(e, GVuriviruSpriteRefr);
    sprite_normal = ReadTextureName(e, GVuriviruSpriteNormal);
    sprite_random_pool_type = ReadName(e, GVuriviruSpriteRandomPoolType, StringEmpty);
    sprite_random_pool = ReadInteger(e, GVuriviruSpriteRandomPool, 0);
    sprite_random_repeat = ReadStrictFlag(e, GVuriviruSpriteRandomRepeat);
    sprite_random_diff = ReadStrictFlag(e, GVuriviruSpriteRandomDiff);
    sprite_outline_enabled = ReadStrictFlag(e, GVuriviruSpriteOutlineEnabled);
    external_vuriviru = ReadName(e, GVuriviruExternalVuriviru, StringEmpty);
    external_vuriviru_force_start = ReadName(e, GVuriviruExternalVuriviruForceStart, StringEmpty);
    external_vuriviru_random_pool = ReadInteger(e, GVuriviruExternalVuriviruRandomPool, 0);
    external_vuriviru_random_repeat = ReadFlag(e, GVuriviruExternalVuriviruRandomRepeat, false);
    text = ReadText(e, GVuriviruText);
    text_font = ReadName(e, GVuriviruTextFont, StringGeneric);
    text_font_auto_scale = ReadNumber(e, GVuriviruTextFontAutoScale, 0.0f);
    // The fallback 3 is repeated in WriteAttributes as the value that is left out; the two must
    // stay equal.
    text_font_auto_scale_type = ReadInteger(e, GVuriviruTextFontAutoScaleType, 3);
    text_font_auto_scale_min = ReadInteger(e, GVuriviruTextFontAutoScaleMin, 0);
    text_font_auto_scale_max = ReadInteger(e, GVuriviruTextFontAutoScaleMax, 0);
    text_max_lines = ReadInteger(e, GVuriviruTextMaxLines, 0);
    text_lines_gap_mult = ReadNumber(e, GVuriviruTextLinesGapMultiplier, 1.0f);
    text_align = ReadInteger(e, GVuriviruTextAlign, text_align);
    text_small_br = ReadFlag(e, GVuriviruTextSmallBr, false);
    text_auto_split = ReadFlag(e, GVuriviruTextAutoSplit, false);
    text_from_parent = ReadFlag(e, GVuriviruTextFromParent, false);
    text_border = ReadFlag(e, GVuriviruTextBorder, false);
    video_filename = ReadName(e, GVuriviruVideoFileName, StringEmpty);
    // The top byte is forced to FF for both colours, so a different top byte in the file does not
    // survive the read.
    ReadColor(e, GVuriviruColor0, colors[0], 0xFF000000u);
    ReadColor(e, GVuriviruColor1, colors[1], 0xFF000000u);
    anchor_horizontal = ReadName(e, GVuriviruAnchorHorizontal, GVuriviruAlignCenter);
    anchor_vertical = ReadName(e, GVuriviruAnchorVertical, GVuriviruAlignMiddle);
    scale_two_dimensions = ReadFlag(e, GVuriviruScaleTwoDimensions, false);
    visible = ReadFlag(e, GVuriviruVisible, true);
    m_visibleOriginal = visible;
    clip_to_parent = ReadFlag(e, GVuriviruClipToParent, false);
    clip_to_viewport = ReadFlag(e, GVuriviruClipToViewport, false);
    fit_to_parent = ReadFlag(e, GVuriviruFitToParent, false);
    clip_children = ReadFlag(e, GVuriviruClipToChildren, false);
    alpha_absolute = ReadFlag(e, GVuriviruAlphaAbsolute, false);
    alpha_test_enabled = ReadFlag(e, GVuriviruAlphaTestEnabled, false);
    rotation_relative_to_anchor = ReadFlag(e, GVuriviruRotationRelativeToAnchor, true);
    rotation_use_speed = ReadStrictFlag(e, GVuriviruRotationUseSpeed);
    keep_inside_viewport = ReadStrictFlag(e, GVuriviruAlwaysKeepInsideViewport);
    // The factor is read only when the link is on; otherwise the node keeps the factor it has. The
    // link to the size below works the same way, and the writer pairs them alike.
    link_uv_right_bottom_to_left_top = ReadFlag(e, GVuriviruLinkUVRightBottomToLeftTop, false);
    if (link_uv_right_bottom_to_left_top)
        ReadPair(e, GVuriviruLinkUVRightBottomToLeftTopFactor, link_uv_right_bottom_to_left_top_factor);
    uv_mask = ReadInteger(e, GVuriviruUVMask, 0);
    link_uv_right_bottom_to_size = ReadFlag(e, GVuriviruLinkUVRightBottomToSize, false);
    if (link_uv_right_bottom_to_size)
        link_uv_right_bottom_to_size_factor = ReadNumber(e, GVuriviruLinkUVRightBottomToSizeFactor, 0.0f);
    intensity_power = ReadNumber(e, GVuriviruIntensityPower, 1.0f);
    refr_scale = ReadNumber(e, GVuriviruRefractionScale, 0.0f);
    refr_weight = ReadNumber(e, GVuriviruRefractionWeight, 0.0f);
    specular_intensity = ReadNumber(e, GVuriviruSpecularIntensity, 0.0f);
    specular_power = ReadNumber(e, GVuriviruSpecularPower, SPECULAR_POWER_DEFALUT);
    color_from_parent = ReadFlag(e, GVuriviruColorFromParent, false);
    enable_postprocess = ReadFlag(e, GVuriviruEnablePostProcess, false);
    distortion_amplitude = ReadNumber(e, GVuriviruPostProcessDistortionAmplitude, distortion_amplitude);
    distortion_animation_speed =
        ReadNumber(e, GVuriviruPostProcessDistortionAnimationSpeed, distortion_animation_speed);
    distortion_frequency = ReadNumber(e, GVuriviruPostProcessDistortionFrequency, distortion_frequency);
    // No bits are forced here, so unlike colors[0] and colors[1] the top byte stays as parsed.
    ReadColor(e, GVuriviruPostProcessDesaturationColor, desaturation_color, 0u);
    sound0 = ReadName(e, GVuriviruSound0, StringEmpty);
    sound1 = ReadName(e, GVuriviruSound1, StringEmpty);
    sound0_delta = ReadNumber(e, GVuriviruSound0Delta, sound0_delta);
    sound1_delta = ReadNumber(e, GVuriviruSound1Delta, sound1_delta);
}

// --- Writing ---

CFileDataSimpleXMLNodePtr CVuriviruObject::GetXML() const { return WriteTree(1); }

// Builds the element for this node and its subtree. A null from any curve or child makes the whole
// result null, so a caller gets either the complete tree or nothing.
CFileDataSimpleXMLNodePtr CVuriviruObject::WriteTree(int level) const
{
    // The same limit as in ReadTree, so a tree that could not be read back is refused here instead
    // of being written.
    if (level > MaxFileDepth)
        return nullptr;
    CFileDataSimpleXMLNodePtr element(new CFileDataSimpleXMLNode(GVuriviruElementObject));
    WriteAttributes(*element);
    TDynArray<CFileDataSimpleXMLNodePtr> curves;
    for (const SFileCurve& kind : FileCurves)
    {
        const CVuriviruCurvePtr& curve = this->*kind.m_member;
        // The null test has to come first, since IsNeutral takes the curve by reference.
        if (!curve || IsNeutral(kind, *curve))
            continue;
        // A scale_y curve may be held while the node scales uniformly; it is then not saved and
        // will be missing after a reload.
        if (kind.m_member == &CVuriviruObject::scale_y && !scale_two_dimensions)
            continue;
        CFileDataSimpleXMLNodePtr curveElement = curve->GetXML(*kind.m_name);
        if (!curveElement)
            return nullptr;
        curves.PushBack(curveElement);
    }
    for (const CFileDataSimpleXMLNodePtr& curveElement : curves)
        element->AddChild(curveElement);
    // Follows m_childOrder because ReadTree adds children in element order: this sequence is what
    // carries their order through the file.
    for (const int32_t objectId : m_childOrder)
    {
        // An id without a child gives null just as a child that cannot be written does, so a
        // broken order list fails the write and no child is silently left out.
        const CVuriviruObject* child = GetChild(objectId);
        CFileDataSimpleXMLNodePtr childElement = child ? child->WriteTree(level + 1) : nullptr;
        if (!childElement)
            return nullptr;
        element->AddChild(childElement);
    }
    return element;
}

// Attributes are left out mostly when they equal what ReadAttributes assumes for a missing one.
// Where the reader keeps the held value instead, as for pairs and colours, the value skipped here
// has to be the one a new node starts with.
void CVuriviruObject::WriteAttributes(CFileDataSimpleXMLNode& e) const
{
    e.SetProperty(GVuriviruId, id);
    if (timeline_start != 0.0f)
        e.SetProperty(GVuriviruTimelineStart, WriteNumber(timeline_start));
    // WriteNumber uses "%g", which keeps six significant digits: 0.1234567 is written as 0.123457
    // and 1234567 as 1.23457e+06. strtod reads both forms, but the lost digits do not come back.
    e.SetProperty(GVuriviruTimelineLength, WriteNumber(timeline_length));
    if (timeline_loop)
        e.SetProperty(GVuriviruTimelineLoop, String1);
    if (timeline_reversedp)
        e.SetProperty(GVuriviruTimelineReversed, String1);
    // Zero and negative counts are both left out and come back as 0.
    if (timeline_loops_repeat > 0)
        e.SetProperty(GVuriviruTimelineLoopsRepeat, WriteInteger(timeline_loops_repeat));
    if (timeline_loop_start_random)
        e.SetProperty(GVuriviruTimelineLoopStartRandom, String1);
    if (timeline_loop_start_random_every)
        e.SetProperty(GVuriviruTimelineLoopStartRandomEvery, String1);
    // Only the pair (0, -1) is left out; (0, 0) differs in y and is written.
    if (timeline_loop_start_random_pos.x != 0.0f || timeline_loop_start_random_pos.y != -1.0f)
        e.SetProperty(GVuriviruTimelineLoopStartRandomPosition, String::FromVec(timeline_loop_start_random_pos));
    if (timeline_keep_final_visible != 0)
        e.SetProperty(GVuriviruTimelineVisibleAfterFinish, String1);
    if (timeline_visible_before_start)
        e.SetProperty(GVuriviruTimelineVisibleBeforeStart, String1);
    if (random_child_visible)
        e.SetProperty(GVuriviruRandomChildVisible, String1);
    if (base_size_type != 0)
        e.SetProperty(GVuriviruBaseSizeType, WriteInteger(base_size_type));
    if (base_position_type != 0)
        e.SetProperty(GVuriviruBasePositionType, WriteInteger(base_position_type));
    if (!(base_position_horizontal == GVuriviruAlignCenter))
        e.SetProperty(GVuriviruBasePositionHorizontal, base_position_horizontal);
    if (!(base_position_vertical == GVuriviruAlignMiddle))
        e.SetProperty(GVuriviruBasePositionVertical, base_position_vertical);
    if (base_size.x != 1.0f || base_size.y != 1.0f)
        e.SetProperty(GVuriviruBaseSize, String::FromVec(base_size));
    if (depth != 0.0f)
        e.SetProperty(GVuriviruDepth, WriteNumber(depth));
    if (depth_border)
        e.SetProperty(GVuriviruDepthBorder, String1);
    // One positive part is enough to write both: (-1, 2) is written whole, (-1, 0) is not.
    if (inside_viewport_margin.x > 0.0f || inside_viewport_margin.y > 0.0f)
        e.SetProperty(GVuriviruInsideViewportMargin, String::FromVec(inside_viewport_margin));
    // Unlike the exact comparisons around it, this one has a tolerance: a margin of 0.00000005
    // counts as zero and is left out.
    if (std::fabs(size_margin.x) > 1e-7f || std::fabs(size_margin.y) > 1e-7f)
        e.SetProperty(GVuriviruSizeMargin, String::FromVec(size_margin));
    if (size_margin_type != 0)
        e.SetProperty(GVuriviruSizeMarginType, WriteInteger(size_margin_type));
    // ReadAttributes does not read this one; on reading, the place among the siblings comes from
    // the sequence of the elements.
    e.SetProperty(GVuriviruOrder, WriteInteger(order));
    if (!atlas.IsEmpty())
        e.SetProperty(GVuriviruAtlas, atlas);
    if (!sprite_base_mask.IsEmpty())
        e.SetProperty(GVuriviruSpriteBaseMask, sprite_base_mask);
    if (!sprite.IsEmpty())
        e.SetProperty(GVuriviruSprite, CFileSystem::FileName(sprite));
    if (!sprite_keep_aspect.IsEmpty())
        e.SetProperty(GVuriviruSpriteKeepAspect, sprite_keep_aspect);
    if (!sprite_render)
        e.SetProperty(GVuriviruSpriteRender, String0);
    if (sprite_from_parent)
        e.SetProperty(GVuriviruSpriteFromParent, String1);
    if (sprite_uv_from_parent)
        e.SetProperty(GVuriviruSpriteUVFromParent, String1);
    if (!sprite_mask.IsEmpty())
        e.SetProperty(GVuriviruSpriteMask, CFileSystem::FileName(sprite_mask));
    if (!sprite_refr.IsEmpty())
        e.SetProperty(GVuriviruSpriteRefr, CFileSystem::FileName(sprite_refr));
    if (!sprite_normal.IsEmpty())
        e.SetProperty(GVuriviruSpriteNormal, CFileSystem::FileName(sprite_normal));
    if (!sprite_random_pool_type.IsEmpty())
        e.SetProperty(GVuriviruSpriteRandomPoolType, sprite_random_pool_type);
    // A pool of 0 or 1 is left out together with its two flags, even when those are set. From 2 up
    // all three are written, the flags as an explicit "0" or "1".
    if (sprite_random_pool >= 2)
    {
        e.SetProperty(GVuriviruSpriteRandomPool, WriteInteger(sprite_random_pool));
        e.SetProperty(GVuriviruSpriteRandomRepeat, WriteFlag(sprite_random_repeat));
        e.SetProperty(GVuriviruSpriteRandomDiff, WriteFlag(sprite_random_diff));
    }
    if (sprite_outline_enabled)
        e.SetProperty(GVuriviruSpriteOutlineEnabled, String1);
    // The start, pool and repeat settings are saved only along with an external name; without one,
    // values set for them are lost on saving.
    if (!external_vuriviru.IsEmpty())
    {
        e.SetProperty(GVuriviruExternalVuriviru, external_vuriviru);
        e.SetProperty(GVuriviruExternalVuriviruForceStart, external_vuriviru_force_start);
        e.SetProperty(GVuriviruExternalVuriviruRandomPool, WriteInteger(external_vuriviru_random_pool));
        e.SetProperty(GVuriviruExternalVuriviruRandomRepeat, WriteFlag(external_vuriviru_random_repeat));
    }
    // The same test as in ReadText, so text of blanks alone is dropped on both sides.
    if (!IsBlank(text.c_str()))
        e.SetProperty(GVuriviruText, WriteText(text));
    if (!(text_font == StringGeneric))
        e.SetProperty(GVuriviruTextFont, text_font);
    if (text_font_auto_scale >= 0.0f)
        e.SetProperty(GVuriviruTextFontAutoScale, WriteNumber(text_font_auto_scale));
    if (text_font_auto_scale_type != 3)
        e.SetProperty(GVuriviruTextFontAutoScaleType, WriteInteger(text_font_auto_scale_type));
    if (text_font_auto_scale_min != 0)
        e.SetProperty(GVuriviruTextFontAutoScaleMin, WriteInteger(text_font_auto_scale_min));
    if (text_font_auto_scale_max != 0)
        e.SetProperty(GVuriviruTextFontAutoScaleMax, WriteInteger(text_font_auto_scale_max));
    if (text_max_lines > 0)
        e.SetProperty(GVuriviruTextMaxLines, WriteInteger(text_max_lines));
    if (text_lines_gap_mult != 1.0f)
        e.SetProperty(GVuriviruTextLinesGapMultiplier, WriteNumber(text_lines_gap_mult));
    if (text_align > 0)
        e.SetProperty(GVuriviruTextAlign, WriteInteger(text_align));
    if (text_small_br)
        e.SetProperty(GVuriviruTextSmallBr, String1);
    if (text_auto_split)
        e.SetProperty(GVuriviruTextAutoSplit, String1);
    if (text_from_parent)
        e.SetProperty(GVuriviruTextFromParent, String1);
    if (text_border)
        e.SetProperty(GVuriviruTextBorder, String1);
    if (!video_filename.IsEmpty())
        e.SetProperty(GVuriviruVideoFileName, video_filename);
    // Compares all four bytes, so 0x80FFFFFF is written, although reading sets its top byte to FF
    // again. The skipped value is one that ReadColor leaves to the node.
    if (colors[0] != 0xFFFFFFFFu)
        e.SetProperty(GVuriviruColor0, String::FromColor(colors[0]));
    if (colors[1] != 0xFFFFFFFFu)
        e.SetProperty(GVuriviruColor1, String::FromColor(colors[1]));
    if (!(anchor_horizontal == GVuriviruAlignCenter))
        e.SetProperty(GVuriviruAnchorHorizontal, anchor_horizontal);
    if (!(anchor_vertical == GVuriviruAlignMiddle))
        e.SetProperty(GVuriviruAnchorVertical, anchor_vertical);
    if (scale_two_dimensions)
        e.SetProperty(GVuriviruScaleTwoDimensions, String1);
    if (!visible)
        e.SetProperty(GVuriviruVisible, String0);
    if (clip_to_parent)
        e.SetProperty(GVuriviruClipToParent, String1);
    if (clip_to_viewport)
        e.SetProperty(GVuriviruClipToViewport, String1);
    if (fit_to_parent)
        e.SetProperty(GVuriviruFitToParent, String1);
    if (clip_children)
        e.SetProperty(GVuriviruClipToChildren, String1);
    if (alpha_absolute)
        e.SetProperty(GVuriviruAlphaAbsolute, String1);
    if (alpha_test_enabled)
        e.SetProperty(GVuriviruAlphaTestEnabled, String1);
    if (!rotation_relative_to_anchor)
        e.SetProperty(GVuriviruRotationRelativeToAnchor, String0);
    if (rotation_use_speed)
        e.SetProperty(GVuriviruRotationUseSpeed, String1);
    if (keep_inside_viewport)
        e.SetProperty(GVuriviruAlwaysKeepInsideViewport, String1);
    if (link_uv_right_bottom_to_left_top)
    {
        e.SetProperty(GVuriviruLinkUVRightBottomToLeftTop, String1);
        e.SetProperty(GVuriviruLinkUVRightBottomToLeftTopFactor,
                      String::FromVec(link_uv_right_bottom_to_left_top_factor));
    }
    e.SetProperty(GVuriviruUVMask, WriteInteger(uv_mask));
    if (link_uv_right_bottom_to_size)
    {
        e.SetProperty(GVuriviruLinkUVRightBottomToSize, String1);
        e.SetProperty(GVuriviruLinkUVRightBottomToSizeFactor, WriteNumber(link_uv_right_bottom_to_size_factor));
    }
    if (intensity_power != 1.0f)
        e.SetProperty(GVuriviruIntensityPower, WriteNumber(intensity_power));
    if (refr_scale > 0.0f)
        e.SetProperty(GVuriviruRefractionScale, WriteNumber(refr_scale));
    if (refr_weight > 0.0f)
        e.SetProperty(GVuriviruRefractionWeight, WriteNumber(refr_weight));
    if (specular_intensity > 0.0f)
        e.SetProperty(GVuriviruSpecularIntensity, WriteNumber(specular_intensity));
    if (specular_power != SPECULAR_POWER_DEFALUT)
        e.SetProperty(GVuriviruSpecularPower, WriteNumber(specular_power));
    if (color_from_parent)
        e.SetProperty(GVuriviruColorFromParent, String1);
    if (enable_postprocess)
        e.SetProperty(GVuriviruEnablePostProcess, String1);
    if (distortion_amplitude != 0.0f)
        e.SetProperty(GVuriviruPostProcessDistortionAmplitude, WriteNumber(distortion_amplitude));
    if (distortion_animation_speed != 1.0f)
        e.SetProperty(GVuriviruPostProcessDistortionAnimationSpeed, WriteNumber(distortion_animation_speed));
    if (distortion_frequency != 1.0f)
        e.SetProperty(GVuriviruPostProcessDistortionFrequency, WriteNumber(distortion_frequency));
    if (desaturation_color != 0xFFFFFFFFu)
        e.SetProperty(GVuriviruPostProcessDesaturationColor, String::FromColor(desaturation_color));
    if (!sound0.IsEmpty())
        e.SetProperty(GVuriviruSound0, sound0);
    if (!sound1.IsEmpty())
        e.SetProperty(GVuriviruSound1, sound1);
    if (sound0_delta != 0.0f)
        e.SetProperty(GVuriviruSound0Delta, WriteNumber(sound0_delta));
    // Always: an absent value reads as a new node's -1, so a held 0 (the
    // sound at the start) must be written to survive.
    e.SetProperty(GVuriviruSound1Delta, WriteNumber(sound1_delta));
}

// --- Files ---

bool CVuriviruObject::Load(const String& fileName)
{
    // Holding the pointer keeps the manager's tree alive while it is assigned to this node. A null
    // leaves this node as it was.
    const CVuriviruObjectPtr cached = GVuriviruManager.Load(fileName);
    if (!cached)
        return false;
    *this = *cached;
    return true;
}

// Writes the tree beside its target and renames it into place only when every step succeeded, so a
// failure on the way leaves the old file as it was.
bool CVuriviruObject::Save(const String& path) const
{
    // Built before any file is opened: a tree that cannot be written creates no temporary file.
    const CFileDataSimpleXMLNodePtr element = GetXML();
    if (!element)
        return false;
    // Made from the path itself, so it lies in the same directory and the rename below does not
    // have to cross file systems. Two saves to one path would share this name, so they must not
    // overlap.
    const String temporary = path + ".tmp";
    bool written = false;
    {
        // The inner block ends the file object's scope before the rename.
        const Ptr<CFileWriterContainer, PtrGuardianMultiThreadsSafe> file = GFileSystem.OpenFileForWrite(temporary);
        if (file->GetFile()->IsValid())
        {
            element->Write(file, StringEmpty);
            written = file->GetFile()->FlushBuffers();
            // Close stands on the left so that it runs even when the flush failed; the other way
            // round, the && would skip it. Either failure makes the save fail.
            written = file->GetFile()->Close() && written;
        }
    }
    if (written)
    {
        // The backup keeps what the file held before the first save here.
        const String backup = path + ".backup";
        // Later saves find the backup in place and leave it alone. The result of the copy is not
        // looked at, so a save goes on without a backup when copying fails.
        if (GFileSystem.IsFileExisting(path) && !GFileSystem.IsFileExisting(backup))
            GFileSystem.CopyFile(path, backup, false);
        // One step: the file is either the old one or the new one.
        written = std::rename(CNativePath(temporary.c_str()).c_str(), CNativePath(path.c_str()).c_str()) == 0;
    }
    // Covers a failed open, write or rename alike. After a successful rename the temporary name no
    // longer exists, so there is nothing to remove.
    if (!written)
        GFileSystem.RemoveFile(temporary);
    return written;
}
