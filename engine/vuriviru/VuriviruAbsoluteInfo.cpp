// A node's accumulated record and its texture slots. Each slot holds one
// reference on its texture; a copy takes its reference before the slot
// drops the one it held, so a texture held by both sides never reaches 0 in
// between. The record owns its base mask slot and its text colours: copies
// make their own, and both the destructor and Destroy free them.

#include "engine/vuriviru/VuriviruObject.h"

#include "engine/resource/TextureRes.h"
#include "engine/vuriviru/VuriviruVideo.h"

// The member list copies the pointer without counting it, so the body must add this slot's own
// reference; an empty slot has nothing to count.
CVuriviruObject::CTexture::CTexture(const CTexture& other)
    : m_name(other.m_name)
    , m_res(other.m_res)
    , m_size(other.m_size)
    , m_uvLeftTop(other.m_uvLeftTop)
    , m_uvRightBottom(other.m_uvRightBottom)
{
    if (m_res)
        m_res->AddRef(true, 0);
}

// Also holds for a slot assigned to itself: with one reference, the count goes from 1 to 2 and
// back to 1, and the texture stays loaded.
CVuriviruObject::CTexture& CVuriviruObject::CTexture::operator=(const CTexture& other)
{
    // Kept aside because m_res is overwritten before the old reference is dropped.
    CTextureRes* const old = m_res;
    m_name = other.m_name;
    m_res = other.m_res;
    m_size = other.m_size;
    m_uvLeftTop = other.m_uvLeftTop;
    m_uvRightBottom = other.m_uvRightBottom;
    if (m_res)
        m_res->AddRef(true, 0);
    if (old)
        old->RemoveRef(0);
    return *this;
}

CVuriviruObject::CTexture::~CTexture() { Release(); }

// Drops the reference and the name, but leaves m_size and the UV corners as they were.
void CVuriviruObject::CTexture::Release()
{
    if (m_res)
        m_res->RemoveRef(0);
    // Cleared so that a second Release, such as the destructor's after Destroy, does not drop the
    // reference twice.
    m_res = nullptr;
    if (!m_name.IsEmpty())
        m_name = StringEmpty;
}

// The base mask is cloned into a new slot, which takes its own texture reference through
// CTexture's copy constructor. The text members are absent from this list because CopyText fills
// them in the body; a new text member belongs there, so that CopyTextFrom carries it too.
CVuriviruObject::CAbsoluteInfo::CAbsoluteInfo(const CAbsoluteInfo& other)
    : m_enabled(other.m_enabled)
    , m_rotation(other.m_rotation)
    , m_alpha(other.m_alpha)
    , m_color(other.m_color)
    , m_intensity(other.m_intensity)
    , m_specularIntensity(other.m_specularIntensity)
    , m_specularPower(other.m_specularPower)
    , m_alphaTest(other.m_alphaTest)
    , m_alphaTestRef(other.m_alphaTestRef)
    , m_depth(other.m_depth)
    , m_depthBorder(other.m_depthBorder)
    , m_videoId(other.m_videoId)
    , m_points(other.m_points)
    , m_external(other.m_external)
    , m_sprite(other.m_sprite)
    , m_mask(other.m_mask)
    , m_refraction(other.m_refraction)
    , m_normal(other.m_normal)
    , m_started(other.m_started)
    , m_lastLoopCount(other.m_lastLoopCount)
    , m_lastTime(other.m_lastTime)
    , m_randomStart(other.m_randomStart)
    , m_timeOffset(other.m_timeOffset)
    , m_lastRandomChild(other.m_lastRandomChild)
    , m_position(other.m_position)
    , m_size(other.m_size)
    , m_sinRotation(other.m_sinRotation)
    , m_cosRotation(other.m_cosRotation)
    , m_scale(other.m_scale)
    , m_baseMask(other.m_baseMask ? new CTexture(*other.m_baseMask) : nullptr)
    , m_externalName(other.m_externalName)
    , m_clipToRoot(other.m_clipToRoot)
    , m_finishedSent(other.m_finishedSent)
    , m_sound0Played(other.m_sound0Played)
    , m_sound1Played(other.m_sound1Played)
    , m_postProcess(other.m_postProcess)
    , m_chromaticAberration(other.m_chromaticAberration)
    , m_distortionPosition(other.m_distortionPosition)
    , m_distortionHeight(other.m_distortionHeight)
    , m_distortionAmplitude(other.m_distortionAmplitude)
    , m_distortionSpeed(other.m_distortionSpeed)
    , m_distortionFrequency(other.m_distortionFrequency)
    , m_desaturationColor(other.m_desaturationColor)
    , m_desaturationStrength(other.m_desaturationStrength)
    , m_videoName(other.m_videoName)
    , m_rectFrame(other.m_rectFrame)
    , m_rectMin(other.m_rectMin)
    , m_rectMax(other.m_rectMax)
{
    // CopyText reads m_textColors before setting it, so the pointer must already be null or own a
    // container here.
    CopyText(other);
}

// Frees just the two heap objects; ending the video instance and destroying the external object
// happen in Destroy.
CVuriviruObject::CAbsoluteInfo::~CAbsoluteInfo()
{
    delete m_baseMask;
    delete m_textColors;
}

// Returns the record to an idle state that can be used again. Each freed pointer and the video id
// are reset, so a repeated call finds nothing left to free.
void CVuriviruObject::CAbsoluteInfo::Destroy()
{
    m_sprite.Release();
    m_mask.Release();
    m_refraction.Release();
    m_normal.Release();
    delete m_baseMask;
    m_baseMask = nullptr;
    if (m_external)
        m_external->Destroy();
    m_external = nullptr;
    m_externalName = StringEmpty;
    m_lastLoopCount = -1;
    m_lastTime = -1.0f;
    m_randomStart = -1.0f;
    m_timeOffset = 0.0f;
    m_enabled = true;
    m_finishedSent = false;
    m_sound0Played = false;
    m_sound1Played = false;
    // Id 0 stands for no instance, so the video manager is asked only for a real one.
    if (m_videoId != 0)
        GVuriviruVideo.Get().DestroyInstance(m_videoId);
    m_videoId = 0;
    m_videoName = StringEmpty;
    delete m_textColors;
    m_textColors = nullptr;
}

// Brings over the text state and the sprite slot alone; position, colour and the other members
// stay.
void CVuriviruObject::CAbsoluteInfo::CopyTextFrom(const CAbsoluteInfo& other)
{
    // Revisions are compared for equality, not order: a record at 8 given one at 5 copies it and
    // becomes 5, and the next call returns here.
    if (other.m_textRevision == m_textRevision)
        return;
    CopyText(other);
    // The texture the text was rendered into, with its rectangle.
    m_sprite = other.m_sprite;
}

void CVuriviruObject::CAbsoluteInfo::CopyText(const CAbsoluteInfo& other)
{
    m_textRevision = other.m_textRevision;
    m_text = other.m_text;
    m_textBuilt = other.m_textBuilt;
    m_textTableRevision = other.m_textTableRevision;
    m_textPrepared = other.m_textPrepared;
    m_textFont = other.m_textFont;
    m_textBorder = other.m_textBorder;
    m_textFontResource = other.m_textFontResource;
    m_textFontScale = other.m_textFontScale;
    m_textAlign = other.m_textAlign;
    m_textAutoScale = other.m_textAutoScale;
    for (int i = 0; i < 4; ++i)
        m_textExtent[i] = other.m_textExtent[i];
    m_textLineCount = other.m_textLineCount;
    m_textLinesGap = other.m_textLinesGap;
    m_textAutoSplit = other.m_textAutoSplit;
    m_textFromParent = other.m_textFromParent;
    m_textWrapWidth = other.m_textWrapWidth;
    m_textSpecial = other.m_textSpecial;
    m_textPlacement = other.m_textPlacement;
    // No colours in the source means none here, so a container left from an earlier text is freed.
    if (!other.m_textColors)
    {
        delete m_textColors;
        m_textColors = nullptr;
        return;
    }
    // An existing container is reused and its contents assigned. Copying the pointer instead would
    // make two records delete the same object.
    if (!m_textColors)
        m_textColors = new TTextColors();
    *m_textColors = *other.m_textColors;
}
