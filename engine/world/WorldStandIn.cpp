// The stand-ins' bodies: the lights' answers to the world's light queries,
// and the drawables and records a caller places into the world, which the
// world's gather writes until the world's maps exist.
#include "engine/world/WorldStandIn.h"

#include "engine/render/Render.h"
#include "engine/visibility/RenderScene.h"
#include "engine/world/World.h"

#include <algorithm>
#include <cstring>

namespace
{
void WriteFragment(CFragmentListMT& fragments, const SWorldSceneDrawable& drawable)
{
    const uint32_t block = fragments.BeginConstBlock(drawable.m_shader);
    // Constants the drawable leaves out read as zero.
    if (fragments.m_currentShader)
        std::memset(fragments.m_constMemory + block, 0, fragments.m_currentShader->m_constantBufferSize);
    for (const CBParam& constant : drawable.m_constants)
        fragments.SetConst(constant);
    fragments.EndConstBlock();
    SFragmentObject& fragment = *fragments.CreateFragment();
    fragment.m_bounds = drawable.m_bounds;
    fragment.m_sortGroup = drawable.m_sortGroup;
    fragment.m_primType = drawable.m_primType;
    fragment.m_baseVertex = drawable.m_baseVertex;
    fragment.m_startIndex = drawable.m_startIndex;
    fragment.m_count = drawable.m_count;
    fragment.m_flags = drawable.m_flags;
    fragment.m_geometry = drawable.m_geometry;
    fragment.m_shader = drawable.m_shader;
    for (uint32_t slot = 0; slot < 10; ++slot)
        fragment.m_textures[slot] = drawable.m_textures[slot];
    fragment.m_blendState = drawable.m_blendState;
    fragment.m_depthStencilState = drawable.m_depthStencilState;
    fragment.m_rasterizerState = drawable.m_rasterizerState;
    fragment.m_constBlock = block;
}
} // namespace

void CWorld::GatherStandInScene(CRenderList& list)
{
    list.m_cameraFogVolume = Vec4::ZERO;
    list.m_cameraFogVolumeScalar = 0.0f;
    list.m_fogVolumeFactor = 1.0f;
    list.m_mirrorVisibleCount = 0;
    CFragmentListMT& fragments = list.m_fragmentLists[0];
    for (const SWorldSceneDrawable& drawable : m_scene.m_drawables)
        WriteFragment(fragments, drawable);
    if (m_level)
        m_level->GatherRenderList(list);
}

// --- Light queries ---

bool CEntityLight::IntersectBoxWS(const Box& box) const
{
    if (m_light.m_type >= 2)
        return true;
    const Vec3 p = m_light.m_position.Xyz();
    return box.DistanceToSq(p) <= m_light.m_range * m_light.m_range;
}

void CEntityLight::UpdateForwardLightPriority(const Box&) const
{
    const Box& own = m_light.m_bounds;
    const Vec3 c = m_light.m_color.Xyz() * m_light.m_intensity;
    const float luminance = 0.2126f * c.x + 0.7152f * c.y + 0.0722f * c.z;
    m_forwardPriority.store(((own.max - own.min) * 0.5f).Length() + 0.25f * luminance, std::memory_order_relaxed);
}

int CEntityLight::Cmp(const void* a, const void* b)
{
    const CRenderScene& scene = GWorld->m_renderScene;
    CEntityLight* first = nullptr;
    CEntityLight* second = nullptr;
    scene.GetLight(*static_cast<const uint16_t*>(a), first);
    scene.GetLight(*static_cast<const uint16_t*>(b), second);
    const float pa = first->m_forwardPriority.load(std::memory_order_relaxed);
    const float pb = second->m_forwardPriority.load(std::memory_order_relaxed);
    return pb > pa ? 1 : (pb < pa ? -1 : 0);
}

void CEntityLight::FillLightParams(Vec4* params, unsigned slot) const
{
    const CLightObject& l = m_light;
    params[slot] = Vec4(l.m_color.x * l.m_intensity, l.m_color.y * l.m_intensity, l.m_color.z * l.m_intensity,
                        l.m_specularIntensity);
    const float span = l.m_range - l.m_innerRange;
    const bool cone = l.m_type == 1 || l.m_type == 3;
    const float cosFalloff = std::cos(l.m_outerAngle), cosHotspot = std::cos(l.m_innerAngle);
    const float values[11] = {l.m_position.x,
                              l.m_position.y,
                              l.m_position.z,
                              l.m_axisY.x,
                              l.m_axisY.y,
                              l.m_axisY.z,
                              l.m_tubeHalfLength,
                              -1.0f / span,
                              l.m_range / span,
                              cone ? -1.0f / (cosFalloff - cosHotspot) : 0.0f,
                              cone ? cosFalloff / (cosFalloff - cosHotspot) : 1.0f};
    // Vectors 4 to 14: position, forward axis, tube half length, then the
    // falloff terms t0, t2, t1 and t3.
    for (int i = 0; i < 11; ++i)
        params[4 + i][static_cast<int>(slot)] = values[i];
}

bool CEntityLight::CalcParticleLighting(const Box& box, Vec4& colour) const
{
    const CLightObject& l = m_light;
    colour = Vec4(0.0f, 0.0f, 0.0f, 0.0f);
    if (!m_affectsParticles || l.m_type >= 4)
        return false;
    const Vec3 c = box.Center();
    const Vec3 p = l.m_position.Xyz();
    Vec3 source = p;
    if (l.m_type >= 2)
    {
        // The nearest point of the tube's segment P - hY .. P + hY.
        const float along = std::clamp(Dot(c - p, l.m_axisY), -l.m_tubeHalfLength, l.m_tubeHalfLength);
        source = p + l.m_axisY * along;
    }
    const Vec3 v = source - c;
    const float a = v.Length();
    const Vec3 n = a > 0.0f ? v / a : Vec3(0.0f, 0.0f, 0.0f);
    float f = std::clamp((l.m_range - a) / (l.m_range - l.m_innerRange), 0.0f, 1.0f);
    if (l.m_type == 1 || l.m_type == 3)
    {
        const Vec3& axis = l.m_type == 1 ? l.m_axisY : l.m_axisX;
        const float cosTheta = -Dot(n, axis);
        const float cosFalloff = std::cos(l.m_outerAngle), cosHotspot = std::cos(l.m_innerAngle);
        f *= std::clamp((cosTheta - cosFalloff) / (cosHotspot - cosFalloff), 0.0f, 1.0f);
    }
    const float intensity = l.m_intensity;
    const Vec4 result(f * intensity * l.m_color.x, f * intensity * l.m_color.y, f * intensity * l.m_color.z, 0.0f);
    if (intensity < 0.0f && l.m_negativeMode == 1)
    {
        colour = Vec4(std::max(result.x + 1.0f, 0.0f), std::max(result.y + 1.0f, 0.0f), std::max(result.z + 1.0f, 0.0f),
                      std::max(result.w + 1.0f, 0.0f));
        return true;
    }
    colour = result;
    return false;
}
