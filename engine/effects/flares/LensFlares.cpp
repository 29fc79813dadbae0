/*
 * Turns lens flare definitions from a script table into node graphs and, for a light, into render
 * records. Reload runs the definitions script and builds one graph per table entry. A graph's
 * first reference loads its textures and its last one releases them. During a frame, GatherInto
 * appends one instance to a render list and then walks the graph's elements, giving each visible
 * one a part that carries the instance's index. Elements share one camera distance per walk
 * through a cached float that starts below 0. The class descriptions must be registered before
 * properties are asked for, since until then the property lists are empty.
 */
#include "engine/effects/flares/LensFlares.h"

#include "core/log/Log.h"
#include "engine/effects/EffectTextures.h"
#include "engine/reflection/ClassManager.h"
#include "engine/reflection/ObjectSerializerScript.h"
#include "engine/reflection/PropertyList.h"
#include "engine/render/Render.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/world/EntityCamera.h"
#include "engine/world/World.h"
#include "squirrel/host/ScriptCall.h"
#include "squirrel/host/ScriptInterface.h"

#include <algorithm>
#include <cstdio>
#include <string>

// The class has no destructor of its own, so the graphs it owns are freed by Shutdown and not when
// this global goes away.
CLensFlareManager GLensFlareManager;

// Reload runs the script under this relative path, and SaveAll appends the same path to the
// scripts folder, so a change here moves both reading and writing.
const char* const CLensFlareManager::DEFINITIONS_FILENAME = "gameplay/const/LensFlareDefinitions.nut";

namespace
{
// The texture named by a property's file name without extension; none for
// an empty name.
CTextureRes* TextureOf(const String& name)
{
    // The caller keeps the result in a member and gives it back through ReleaseTexture.
    return name.IsEmpty() ? nullptr : GTexRes.GetRes(name.GetFilenameNoExtFromPath(), 0);
}

Vec3 CameraPosition()
{
    CEntityCamera* camera = GWorld->GetCamera();
    // With a world but no camera the origin stands in, so a light at (3, 4, 0) counts as 5 away.
    return camera ? camera->GetWorldPosition() : Vec3(0.0f, 0.0f, 0.0f);
}

// The world camera's distance from the light, worked out on the first ask
// (cached below 0 means not yet): the camera stays put during one gather.
float CameraDistance(const Vec3& lightPosition, float& cached)
{
    // A length is never negative, so any value below 0 can safely mark an empty cache, while a
    // true distance of 0 counts as filled. Start a new cache at -1 for every walk, or the fade
    // would use a distance from an earlier camera position.
    if (cached < 0.0f)
        cached = (CameraPosition() - lightPosition).Length();
    return cached;
}

const TDynArray<CProperty>* PropertiesOf(const CClassDescription* description)
{
    // A description is null until RegisterClasses has run. The shared empty list lets callers walk
    // the result without a null test in that case.
    static const TDynArray<CProperty> none;
    return description ? description->GetProperties() : &none;
}

String ImageText(const String& customTexture, uint32_t imageIndex)
{
    // For image 3 without a custom texture this gives "3". The labels pass its c_str() straight to
    // the formatter, which is valid because the temporary string lives until that full expression
    // ends.
    return customTexture.IsEmpty() ? String::PrintfToString("%d", static_cast<int>(imageIndex))
                                   : customTexture.GetFilenameNoExtFromPath();
}

// A part of that instance appended for the caller to write whole (the final
// element classes write every field), or zeroed first for a class that may
// write only some.
[[gnu::always_inline]] inline CLensFlarePart& AppendPart(CRenderList::TRecordArray<CLensFlarePart>& parts,
                                                         uint32_t instance, bool zeroed)
{
    const uint32_t count = parts.Count();
    // The capacity goes 0, 2, 6, 14 and so on, so long runs of appends rarely reallocate. Growth
    // may move the records: the returned reference holds only until the next append to the same
    // list.
    if (count == parts.Capacity())
        parts.Reserve(2 * count + 2);
    parts.ResizeForOverwrite(count + 1);
    CLensFlarePart& part = parts[count];
    if (zeroed)
        part = CLensFlarePart{};
    // Set after the optional zeroing, which would otherwise wipe the index back to 0.
    part.m_instance = instance;
    return part;
}
} // namespace

// --- Elements ---

void CLensFlareElementBase::FillProperties(TDynArray<CProperty>& properties)
{
    using T = CLensFlareElementBase;
    // A default-built object supplies the default values given to the ranges, so the initialisers
    // in the class stay their one source. The ranges here and in the derived classes follow the
    // same pattern.
    const T defaults;
    CGraphItem::FillProperties(properties);
    AppendProperty<T, String>(properties, "String", "customTexture", &T::m_customTexture, PROPERTY_FILE);
    AppendProperty<T, uint32_t>(properties, "UInt", "imageIndex", &T::m_imageIndex, 0);
    AppendProperty<T, float>(properties, "Float", "size", &T::m_size, 0,
                             CProperty::Ranges(defaults.m_size, 0.0f, 3.0f));
    AppendProperty<T, Vec3>(properties, "Vec3", "color", &T::m_color, PROPERTY_COLOR);
    AppendProperty<T, bool>(properties, "Bool", "glowSource", &T::m_glowSource, 0);
    AppendProperty<T, bool>(properties, "Bool", "useGlow", &T::m_useGlow, 0);
    AppendProperty<T, float>(properties, "Float", "glowStrength", &T::m_glowStrength, 0,
                             CProperty::Ranges(defaults.m_glowStrength, 0.0f, 10.0f));
}

// Also covers an element that got its texture through Copy and was never part of a graph.
CLensFlareElementBase::~CLensFlareElementBase() { DestroyTexture(); }

// Each described class declares its own s_classDesc, which hides the one of its base. That is why
// every class overrides this method with the same text: an inherited version would return the base
// class's list.
const TDynArray<CProperty>* CLensFlareElementBase::GetProperties() const { return PropertiesOf(s_classDesc); }

void CLensFlareElementBase::OnPropertyChangedInEditor(void* member, int)
{
    // The cast gives null both without a parent and for a parent of another graph type. While the
    // graph is unreferenced only the name changes, and the first AddRef loads the texture under
    // the new name.
    auto* graph = dynamic_cast<CLensFlareGraph*>(m_parent);
    if (member == &m_customTexture && graph && graph->GetRefCount() > 0)
    {
        DestroyTexture();
        CreateTexture();
    }
}

void CLensFlareElementBase::CreateTexture()
{
    // Letting go of the old texture first means a repeated call doesn't leave a reference behind.
    ReleaseTexture(m_texture);
    m_texture = TextureOf(m_customTexture);
}

void CLensFlareElementBase::DestroyTexture() { ReleaseTexture(m_texture); }

void CLensFlareElementBase::Copy(const CLensFlareElementBase* other)
{
    m_customTexture = other->m_customTexture;
    m_imageIndex = other->m_imageIndex;
    m_size = other->m_size;
    m_color = other->m_color;
    m_glowSource = other->m_glowSource;
    m_useGlow = other->m_useGlow;
    m_glowStrength = other->m_glowStrength;
    // When both elements point at the same texture, this one already owns a reference, and another
    // AddRef would have no matching release. Otherwise the old texture must be released before its
    // pointer is overwritten, and the shared one needs a reference for this element's own later
    // release.
    if (other->m_texture != m_texture)
    {
        ReleaseTexture(m_texture);
        m_texture = other->m_texture;
        if (m_texture)
            m_texture->AddRef(true, 0);
    }
    // The copy belongs to no graph until SetParent is called, so a property change before then
    // loads nothing.
    m_parent = nullptr;
}

// Tests the loaded texture, not its name. GatherCommon picks the texture by the same test, so flag
// and texture id agree: a named texture that isn't loaded gives the atlas and no flag.
uint32_t CLensFlareElementBase::GetFlags() const { return m_texture ? FLAG_CUSTOM_TEXTURE : 0; }

// With the final classes' own fields this writes every field of the part but
// its instance: the graph's gather appends their parts unwritten.
inline void CLensFlareElementBase::GatherCommon(CLensFlarePart& part, uint16_t atlasTexture, uint32_t flags) const
{
    part.m_texture = m_texture ? TextureIdOf(m_texture) : atlasTexture;
    part.m_imageIndex = m_imageIndex;
    part.m_size = m_size;
    // Strength counts only with useGlow. A colour of (1, 0.5, 0.25) at strength 4 becomes (4, 2,
    // 1), so channels may exceed 1; with useGlow off it stays as it is whatever the strength.
    const float glow = m_useGlow ? m_glowStrength : 1.0f;
    part.m_color[0] = m_color.x * glow;
    part.m_color[1] = m_color.y * glow;
    part.m_color[2] = m_color.z * glow;
    part.m_flags = flags;
    part.m_kind = CLensFlarePart::KIND_AXIS;
    part.m_position[0] = 0.0f;
    part.m_position[1] = 0.0f;
}

void CLensFlareElementBase::Gather(CLensFlarePart& part, const Vec3&, uint16_t atlasTexture) const
{
    // The reference position and flare distance are not written on this path, so the part must
    // arrive zeroed. GatherInto asks AppendPart for that when the kind is Base.
    GatherCommon(part, atlasTexture, GetFlags());
}

// The two final classes are answered directly; any other class by its own
// (virtual) answer.
inline bool CLensFlareElementBase::IsVisibleFor(const Vec3& lightPosition, float& cameraDistance) const
{
    // The kind is fixed by the constructor, which is what makes the static_cast valid. A new
    // derived class that uses the default constructor is Base and is asked through its virtual
    // method.
    switch (m_kind)
    {
        case EKind::Axis:
            return static_cast<const CLensFlareElement*>(this)->IsVisibleAtDistance(lightPosition, cameraDistance);
        case EKind::Static: return true;
        case EKind::Base: break;
    }
    return IsElementVisilble(lightPosition);
}

void CLensFlareElement::FillProperties(TDynArray<CProperty>& properties)
{
    using T = CLensFlareElement;
    const T defaults;
    CLensFlareElementBase::FillProperties(properties);
    AppendProperty<T, float>(properties, "Float", "position", &T::m_position, 0,
                             CProperty::Ranges(defaults.m_position, -3.0f, 3.0f));
    AppendProperty<T, bool>(properties, "Bool", "rotate", &T::m_rotate, 0);
    AppendProperty<T, bool>(properties, "Bool", "useFlareFadeOut", &T::m_useFlareFadeOut, 0);
    AppendProperty<T, float>(properties, "Float", "flareFadeOutBegin", &T::m_flareFadeOutBegin, 0,
                             CProperty::Ranges(defaults.m_flareFadeOutBegin, 0.0f, 30.0f));
    AppendProperty<T, float>(properties, "Float", "flareFadeOutEnd", &T::m_flareFadeOutEnd, 0,
                             CProperty::Ranges(defaults.m_flareFadeOutEnd, 0.0f, 30.0f));
}

const TDynArray<CProperty>* CLensFlareElement::GetProperties() const { return PropertiesOf(s_classDesc); }

String CLensFlareElement::GetLabel() const
{
    return String::PrintfToString("Pos %.2f Image %s", m_position, ImageText(m_customTexture, m_imageIndex).c_str());
}

void CLensFlareElement::Copy(const CLensFlareElementBase* other)
{
    CLensFlareElementBase::Copy(other);
    // Copying from an element of another class takes over the common fields and leaves the axis
    // settings as they were.
    if (const auto* element = dynamic_cast<const CLensFlareElement*>(other))
    {
        m_position = element->m_position;
        m_rotate = element->m_rotate;
        m_useFlareFadeOut = element->m_useFlareFadeOut;
        m_flareFadeOutBegin = element->m_flareFadeOutBegin;
        m_flareFadeOutEnd = element->m_flareFadeOutEnd;
    }
}

uint32_t CLensFlareElement::GetFlags() const
{
    return CLensFlareElementBase::GetFlags() | (m_rotate ? FLAG_ROTATE : 0);
}

void CLensFlareElement::Gather(CLensFlarePart& part, const Vec3& lightPosition, uint16_t atlasTexture) const
{
    // A lone call has no walk to share a distance with, so it starts with an empty cache.
    float cameraDistance = -1.0f;
    GatherAtDistance(part, lightPosition, atlasTexture, cameraDistance);
}

inline void CLensFlareElement::GatherAtDistance(CLensFlarePart& part, const Vec3& lightPosition, uint16_t atlasTexture,
                                                float& cameraDistance) const
{
    // Must come first: it resets kind and position, which are then set to this class's values. The
    // qualified GetFlags call avoids virtual dispatch.
    GatherCommon(part, atlasTexture, CLensFlareElement::GetFlags());
    part.m_kind = CLensFlarePart::KIND_AXIS;
    part.m_position[0] = m_position;
    part.m_position[1] = 0.0f;
    // The graph appends this part without clearing it, so fields the axis kind has no setting for
    // still need a value; left out, they would hold whatever the memory held before.
    part.m_refFlarePosition[0] = 0.0f;
    part.m_refFlarePosition[1] = 0.0f;
    part.m_flareDistance = 0.0f;
    if (m_useFlareFadeOut)
    {
        // Fading scales the colour after glow has been applied. With begin 5 and end 7, a camera 6
        // away gives 0.5, so a glowing channel of 4 becomes 2. At distance 4 the raw value 1.5 is
        // clamped to 1, so closeness never brightens the element.
        const float fade = std::clamp(FadeAt(CameraDistance(lightPosition, cameraDistance)), 0.0f, 1.0f);
        for (float& channel : part.m_color)
            channel *= fade;
    }
}

float CLensFlareElement::FadeAt(float distance) const
{
    const float span = m_flareFadeOutEnd - m_flareFadeOutBegin;
    // An empty span is a step at begin instead of a division by zero.
    if (span == 0.0f)
        return distance < m_flareFadeOutBegin ? 1.0f : 0.0f;
    // Linear and unclamped: with begin 5 and end 7, distance 5 gives 1, 7 gives 0, 8 gives -0.5
    // and 4 gives 1.5. With end below begin the span is negative and the ramp runs the other way,
    // rising with distance.
    return 1.0f - (distance - m_flareFadeOutBegin) / span;
}

float CLensFlareElement::CalcFadeOut(const Vec3& lightPosition) const
{
    float cameraDistance = -1.0f;
    // Works out the fade even when m_useFlareFadeOut is off; GatherAtDistance tests that switch
    // itself before fading.
    return std::clamp(FadeAt(CameraDistance(lightPosition, cameraDistance)), 0.0f, 1.0f);
}

bool CLensFlareElement::IsElementVisilble(const Vec3& lightPosition) const
{
    float cameraDistance = -1.0f;
    return IsVisibleAtDistance(lightPosition, cameraDistance);
}

bool CLensFlareElement::IsVisibleAtDistance(const Vec3& lightPosition, float& cameraDistance) const
{
    // The test is strict, so an element exactly at the end distance, where the fade is 0, is
    // already hidden. Without fading the distance is not asked for and the cache stays empty for a
    // later element.
    return !m_useFlareFadeOut || FadeAt(CameraDistance(lightPosition, cameraDistance)) > 0.0f;
}

void CLensFlareElementStatic::FillProperties(TDynArray<CProperty>& properties)
{
    using T = CLensFlareElementStatic;
    const T defaults;
    CLensFlareElementBase::FillProperties(properties);
    AppendProperty<T, Vec2>(properties, "Vec2", "position", &T::m_position, 0,
                            CProperty::Ranges(defaults.m_position, -1.5f, -1.5f, 1.5f, 1.5f));
    AppendProperty<T, bool>(properties, "Bool", "useFlarePositionModifier", &T::m_useFlarePositionModifier, 0);
    AppendProperty<T, Vec2>(properties, "Vec2", "refFlarePosition", &T::m_refFlarePosition, 0,
                            CProperty::Ranges(defaults.m_refFlarePosition, -1.5f, -1.5f, 1.5f, 1.5f));
    AppendProperty<T, float>(properties, "Float", "flareDistance", &T::m_flareDistance, 0,
                             CProperty::Ranges(defaults.m_flareDistance, 0.0f, 3.0f));
}

const TDynArray<CProperty>* CLensFlareElementStatic::GetProperties() const { return PropertiesOf(s_classDesc); }

String CLensFlareElementStatic::GetLabel() const
{
    return String::PrintfToString("Static [%.2f, %.2f] Image %s", m_position.x, m_position.y,
                                  ImageText(m_customTexture, m_imageIndex).c_str());
}

void CLensFlareElementStatic::Copy(const CLensFlareElementBase* other)
{
    CLensFlareElementBase::Copy(other);
    // As for the axis element, a source of another class contributes only the common fields.
    if (const auto* element = dynamic_cast<const CLensFlareElementStatic*>(other))
    {
        m_position = element->m_position;
        m_useFlarePositionModifier = element->m_useFlarePositionModifier;
        m_refFlarePosition = element->m_refFlarePosition;
        m_flareDistance = element->m_flareDistance;
    }
}

uint32_t CLensFlareElementStatic::GetFlags() const
{
    return CLensFlareElementBase::GetFlags() | (m_useFlarePositionModifier ? FLAG_POSITION_MODIFIER : 0);
}

void CLensFlareElementStatic::Gather(CLensFlarePart& part, const Vec3&, uint16_t atlasTexture) const
{
    // The light's position plays no part: a static element is always visible and has no distance
    // fade.
    GatherStatic(part, atlasTexture);
}

inline void CLensFlareElementStatic::GatherStatic(CLensFlarePart& part, uint16_t atlasTexture) const
{
    // Sets the common fields first, since it would overwrite the kind and position below.
    // Reference position and distance are written even with the modifier off, because the part
    // comes in uncleared; the flag carries the switch.
    GatherCommon(part, atlasTexture, CLensFlareElementStatic::GetFlags());
    part.m_kind = CLensFlarePart::KIND_STATIC;
    part.m_position[0] = m_position.x;
    part.m_position[1] = m_position.y;
    part.m_refFlarePosition[0] = m_refFlarePosition.x;
    part.m_refFlarePosition[1] = m_refFlarePosition.y;
    part.m_flareDistance = m_flareDistance;
}

// --- Graph ---

void CLensFlareGraph::FillProperties(TDynArray<CProperty>& properties)
{
    using T = CLensFlareGraph;
    const T defaults;
    AppendProperty<T, String>(properties, "String", "texture", &T::m_texture, PROPERTY_FILE);
    AppendProperty<T, int32_t>(properties, "Int", "layoutWidth", &T::m_layoutWidth, 0,
                               CProperty::Ranges(defaults.m_layoutWidth, 1, 5));
    AppendProperty<T, int32_t>(properties, "Int", "layoutHeight", &T::m_layoutHeight, 0,
                               CProperty::Ranges(defaults.m_layoutHeight, 1, 5));
    AppendProperty<T, float>(properties, "Float", "length", &T::m_length, 0,
                             CProperty::Ranges(defaults.m_length, 0.0f, 5.0f));
}

// The base class's blocks still exist at this point, so they can be walked. The reference count
// isn't consulted: deleting a graph that is still referenced releases its textures too.
CLensFlareGraph::~CLensFlareGraph() { DestroyAllTextures(); }

const TDynArray<CProperty>* CLensFlareGraph::GetProperties() const { return PropertiesOf(s_classDesc); }

void CLensFlareGraph::OnPropertyChangedInEditor(void* member, int)
{
    // The layout and length need no handling here, as GatherInto reads them afresh on every
    // gather.
    if (member == &m_texture && m_refCount > 0)
    {
        DestroyTexture();
        CreateTexture();
    }
}

bool CLensFlareGraph::AcceptsBlock(const CGraphItem& item) const
{
    // The walks over m_blocks static_cast each block to CLensFlareElementBase without a test. They
    // rely on this check to keep other items out.
    return dynamic_cast<const CLensFlareElementBase*>(&item) != nullptr;
}

void CLensFlareGraph::AddRef()
{
    // Three AddRef calls load the textures once, and the third matching RemoveRef releases them.
    if (m_refCount++ == 0)
        CreateAllTextures();
}

void CLensFlareGraph::RemoveRef()
{
    // Never below 0: a count of -1 would skip the next reference's load.
    if (m_refCount == 0)
        return;
    if (--m_refCount == 0)
        DestroyAllTextures();
}

void CLensFlareGraph::CreateTexture()
{
    ReleaseTexture(m_textureRes);
    m_textureRes = TextureOf(m_texture);
}

void CLensFlareGraph::DestroyTexture() { ReleaseTexture(m_textureRes); }

void CLensFlareGraph::CreateAllTextures()
{
    CreateTexture();
    for (CGraphItem* block : m_blocks)
        static_cast<CLensFlareElementBase*>(block)->CreateTexture();
}

void CLensFlareGraph::DestroyAllTextures()
{
    DestroyTexture();
    for (CGraphItem* block : m_blocks)
        static_cast<CLensFlareElementBase*>(block)->DestroyTexture();
}

bool CLensFlareGraph::TryGather(const Vec3& lightPosition) const
{
    // One cache serves the whole walk, so the camera distance is worked out at most once, and the
    // walk ends at the first visible element. A graph without elements is never seen.
    float cameraDistance = -1.0f;
    for (const CGraphItem* block : m_blocks)
        if (static_cast<const CLensFlareElementBase*>(block)->IsVisibleFor(lightPosition, cameraDistance))
            return true;
    return false;
}

int CLensFlareGraph::Gather(const char*, const Vec3& lightPosition, float intensity, bool directional) const
{
    // Without onlySeen the instance stays in the list even when every element is hidden, so the
    // result is always a valid index.
    return GatherInto(GRender.GetCurrentRenderList(), lightPosition, intensity, directional, false);
}

int CLensFlareGraph::GatherIfSeen(const Vec3& lightPosition, float intensity, bool directional) const
{
    return GatherInto(GRender.GetCurrentRenderList(), lightPosition, intensity, directional, true);
}

int CLensFlareGraph::GatherInto(CRenderList& list, const Vec3& lightPosition, float intensity, bool directional,
                                bool onlySeen) const
{
    // The instance is built whole and copied in; each part is written in
    // place, every field once (a part built aside and copied in stalls on
    // every copy, its stores read back before they are done). One test of
    // each element's class gives both its visibility and its part.
    const uint32_t index = list.m_lensFlares.Count();
    CLensFlareObject instance;
    instance.m_position = lightPosition;
    instance.m_directional = directional;
    instance.m_intensity = intensity;
    instance.m_intensityFactor = 1.0f;
    instance.m_length = m_length;
    // A layout below 1 is raised to 1 before the cast. Unsigned, -1 would become 4294967295, and a
    // width of 0 could not serve as the divisor that turns an image index into a row and column.
    instance.m_layoutWidth = static_cast<uint32_t>(std::max(1, m_layoutWidth));
    instance.m_layoutHeight = static_cast<uint32_t>(std::max(1, m_layoutHeight));
    // The index was read before this push and so names the new record: with 3 instances in the
    // list it is 3. The parts refer to the instance by this number, which stays right if the
    // list's storage moves.
    list.m_lensFlares.PushBack(instance);
    const uint16_t atlas = TextureIdOf(m_textureRes);
    float cameraDistance = -1.0f;
    bool seen = false;
    for (const CGraphItem* block : m_blocks)
    {
        const auto* element = static_cast<const CLensFlareElementBase*>(block);
        // The glow source setting wins when both are on. Such an element goes to the glow source
        // list, yet its colour is still scaled by its strength, because GatherCommon looks at
        // useGlow alone.
        auto& parts = element->m_glowSource ? list.m_lensFlarePartsGlowSource
                      : element->m_useGlow  ? list.m_lensFlarePartsGlowMask
                                            : list.m_lensFlarePartsOverlay;
        switch (element->m_kind)
        {
            case CLensFlareElementBase::EKind::Axis:
            {
                const auto* axis = static_cast<const CLensFlareElement*>(element);
                // Tested before AppendPart, so a hidden element leaves no half-written part. The
                // continue goes on to the next element and thereby skips setting seen below.
                if (!axis->IsVisibleAtDistance(lightPosition, cameraDistance))
                    continue;
                axis->GatherAtDistance(AppendPart(parts, index, false), lightPosition, atlas, cameraDistance);
                break;
            }
            case CLensFlareElementBase::EKind::Static:
            {
                const auto* fixed = static_cast<const CLensFlareElementStatic*>(element);
                fixed->GatherStatic(AppendPart(parts, index, false), atlas);
                break;
            }
            case CLensFlareElementBase::EKind::Base:
                if (!element->IsElementVisilble(lightPosition))
                    continue;
                // Zeroed because a class reached through the virtual call may leave fields
                // unwritten. The two final classes write them all and skip that cost.
                element->Gather(AppendPart(parts, index, true), lightPosition, atlas);
                break;
        }
        seen = true;
    }
    // When nothing was seen, no part was appended either, so dropping the instance puts the list
    // back as it was and no part is left pointing at a removed index.
    if (onlySeen && !seen)
    {
        list.m_lensFlares.PopBack();
        return -1;
    }
    return static_cast<int>(index);
}

// --- Manager ---

void CLensFlareManager::RegisterClasses()
{
    CLensFlareElementBase::s_classDesc =
        GClassManager.RegisterDescribedClass<CLensFlareElementBase>("CLensFlareElementBase");
    CLensFlareElement::s_classDesc = GClassManager.RegisterDescribedClass<CLensFlareElement>("CLensFlareElement");
    CLensFlareElementStatic::s_classDesc =
        GClassManager.RegisterDescribedClass<CLensFlareElementStatic>("CLensFlareElementStatic");
    CLensFlareGraph::s_classDesc = GClassManager.RegisterDescribedClass<CLensFlareGraph>("CLensFlareGraph");
}

void CLensFlareManager::Reload()
{
    // The references users hold, by name, go over to the new definitions.
    TDynArray<TPair<String, int32_t>> held;
    // Must run before DeleteAll, since the counts live in the graphs. Names are copied for the
    // same reason, and unreferenced definitions are left out.
    for (const auto& entry : m_flares)
        if (entry.second->GetRefCount() > 0)
            held.PushBack({entry.first, entry.second->GetRefCount()});
    // Every graph pointer handed out earlier is invalid from here on. Callers that keep one can
    // compare GetGeneration and look the name up again.
    DeleteAll();

    CScriptObject result;
    if (!GSquirrel.RunScript(DEFINITIONS_FILENAME, false, &result))
        return;
    if (!result.IsTable())
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "LensFlareDefinitions error: definitions not a table\n");
        return;
    }
    m_names.Reserve(static_cast<uint32_t>(result.GetSize()));
    {
        CScriptObjectIteration it(result);
        while (it.Next())
        {
            const String name = it.m_key.GetStringEx();
            // An entry that is not a table is logged by LoadFlare and skipped, and the remaining
            // definitions still load.
            if (CLensFlareGraph* graph = LoadFlare(it.m_value, name.c_str()))
                AddFlare(name, graph);
        }
    }
    // A name held 3 times gets 3 AddRef calls, the first of which loads the textures. Names that
    // the new definitions no longer contain are passed over.
    for (const auto& entry : held)
        if (CLensFlareGraph* graph = GetFlare(entry.first))
            for (int32_t i = 0; i < entry.second; ++i)
                graph->AddRef();
}

void CLensFlareManager::DeleteAll()
{
    for (auto& entry : m_flares)
        delete entry.second;
    m_flares.Clear();
    m_names.Clear();
    // Goes up even if there was nothing to delete, which costs a caller no more than a needless
    // lookup.
    ++m_generation;
}

CLensFlareGraph* CLensFlareManager::LoadFlare(CScriptObject& definition, const char* name)
{
    if (!definition.IsTable())
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "CLensFlareManager: flare %s definition is not a table\n",
                          name ? name : "");
        return nullptr;
    }
    // The graph starts unreferenced, so reading a definition loads no textures. The caller owns it
    // until AddFlare hands it to the manager.
    auto* graph = new CLensFlareGraph();
    CObjectSerializerScript reader(definition);
    graph->Deserialize(reader);
    return graph;
}

CLensFlareGraph* CLensFlareManager::GetFlare(const String& name) const
{
    const auto* found = m_flares.Find(name);
    return found == m_flares.end() ? nullptr : found->second;
}

void CLensFlareManager::AddFlare(const String& name, CLensFlareGraph* graph)
{
    // The name list and the map must change together: the list keeps the order of adding, and the
    // map finds and owns the graph. Keys of a script table are unique, so Reload meets the rule
    // that names are new.
    m_names.PushBack(name);
    m_flares.Insert(name, graph);
    ++m_generation;
}

void CLensFlareManager::DeleteFlare(const String& name)
{
    auto* found = m_flares.Find(name);
    if (found == m_flares.end())
        return;
    // Names are unique, so the search stops at the first match. Removing by index keeps the list
    // in step with the map.
    for (uint32_t i = 0; i < m_names.Count(); ++i)
    {
        if (m_names[i] == name)
        {
            m_names.RemoveAt(i);
            break;
        }
    }
    // The found pointer leads into the map, so the graph has to be deleted before Erase removes
    // its entry.
    delete found->second;
    m_flares.Erase(name);
    ++m_generation;
}

void CLensFlareManager::SaveAll()
{
    CScriptObject all = CScriptObject::CreateTable();
    for (const auto& entry : m_flares)
    {
        CScriptObject definition = CScriptObject::CreateTable();
        {
            // The inner scope ends the writer's life before the finished table is stored under the
            // flare's name.
            CObjectSerializerScript writer(definition);
            entry.second->Serialize(writer);
        }
        all.CreateField(CScriptObject(entry.first.c_str()), definition);
    }
    // A String, so no folder is long enough to be cut.
    const std::string path = std::string(CScriptInterface::GetScriptsPathText()) + DEFINITIONS_FILENAME;
    CScriptCallObject common(GSquirrel.m_rootTable);
    common.SubElement("q_Common");
    const CScriptObject written = common.CallMethod("TextSerialize")
                                      .Argument(all)
                                      .Argument(path.c_str())
                                      .Argument("//Written by Lens Flare Editor\n")
                                      .ReturnValue();
    // A call that yields null counts as a failure just like false. The null test comes first so
    // that GetBool is asked only of a real value.
    if (written.IsNull() || !written.GetBool())
        GLogSystem.PrintF(nullptr, LOG_ERROR, "CLensFlareManager: SaveAll error\n");
}

TDynArray<String> CLensFlareManager::GetLensFlareTextureNames(const char* name) const
{
    TDynArray<String> names;
    // A null name is looked up as an empty one.
    const CLensFlareGraph* graph = GetFlare(String(name ? name : ""));
    if (!graph)
        return names;
    // Reads the names in the settings and not the loaded textures, so the result is the same
    // whether or not the graph is referenced.
    if (!graph->m_texture.IsEmpty())
        names.PushBack(graph->m_texture.GetFilenameNoExtFromPath());
    for (const CGraphItem* block : graph->m_blocks)
    {
        const String& texture = static_cast<const CLensFlareElementBase*>(block)->m_customTexture;
        if (!texture.IsEmpty())
            names.PushBack(texture.GetFilenameNoExtFromPath());
    }
    return names;
}

void CLensFlareManager::GetLensFlareTextureArray(const char* name, CScriptObject& array)
{
    // Being static, this goes through the global manager. Entries already in the array stay, and
    // an unknown name adds nothing.
    for (const String& texture : GLensFlareManager.GetLensFlareTextureNames(name))
        array.ArrayPush(CScriptObject(texture.c_str()));
}
