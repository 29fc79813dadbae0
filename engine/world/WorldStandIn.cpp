// The stand-ins' bodies: the drawables and records a caller places into the
// world, which the world's gather writes until the world's maps exist.
#include "engine/world/WorldStandIn.h"

#include "core/log/StandInCalls.h"
#include "core/math/Quaternion.h"
#include "engine/render/Render.h"
#include "engine/visibility/RenderScene.h"
#include "engine/world/World.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

CEntityLightning::CEntityLightning()
    : CEntity(TYPE_LIGHTNING)
{
}

void CEntityLightning::Create() { GStandInCalls.Record("CEntityLightning::Create"); }
void CEntityLightning::CurveChanged() { GStandInCalls.Record("CEntityLightning::CurveChanged"); }
void CEntityLightning::BaseCurveChanged() { GStandInCalls.Record("CEntityLightning::BaseCurveChanged"); }
void CEntityLightning::SetTexture(const char*) { GStandInCalls.Record("CEntityLightning::SetTexture"); }
void CEntityLightning::SetCurve(int) { GStandInCalls.Record("CEntityLightning::SetCurve"); }

void CEntityLightning::SetStartPosition(float x, float y, float z)
{
    m_startPosition = Vec3(x, y, z);
    BaseCurveChanged();
}

void CEntityLightning::SetStartNormal(float x, float y, float z)
{
    m_startNormal = Vec3(x, y, z);
    BaseCurveChanged();
}

void CEntityLightning::SetEndPosition(float x, float y, float z)
{
    m_endPosition = Vec3(x, y, z);
    m_endPositionEntityId = -1;
    m_endPositionBone = -1;
    BaseCurveChanged();
}

void CEntityLightning::SetEndNormal(float x, float y, float z)
{
    m_endNormal = Vec3(x, y, z);
    BaseCurveChanged();
}

void CEntityLightning::SetVisibilityEvents(bool on)
{
    m_visibilityEvents = on;
    GStandInCalls.Record("CEntityLightning::SetVisibilityEvents");
}

namespace
{
// A draw in [low, high).
float Draw(float low, float high)
{
    return low + (high - low) * (static_cast<float>(std::rand()) / (static_cast<float>(RAND_MAX) + 1.0f));
}
} // namespace

Vec3 CEntityLightning::GetRandFromCone(float x, float y, float z, float minAngle, float maxAngle)
{
    const Vec3 v = Vec3(x, y, z).Normalized();
    // The world axis on which v is smallest gives a direction off v.
    const float ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
    const Vec3 e = ax < ay && ax < az ? Vec3(1.0f, 0.0f, 0.0f)
                   : az <= ay         ? Vec3(0.0f, 0.0f, 1.0f)
                                      : Vec3(0.0f, 1.0f, 0.0f);
    const Vec3 tilt = Cross(Cross(v, e), v).Normalized();
    const float angle = Draw(minAngle, maxAngle);
    const float azimuth = Draw(0.0f, 6.2831855f);
    return Quaternion::FromAxisAngle(v, azimuth).Rotate(Quaternion::FromAxisAngle(tilt, angle).Rotate(v));
}

#define IRONVALE_RECORDED(Class, Name, Parameters) \
    void Class::Name Parameters { GStandInCalls.Record(#Class "::" #Name); }

IRONVALE_RECORDED(CEntityRainBox, SetSplashTexture, (const char*))
IRONVALE_RECORDED(CEntityRainBox, SetFallTexture, (const char*))

#undef IRONVALE_RECORDED

CEntityRainBox::CEntityRainBox()
    : CEntity(TYPE_RAIN_BOX)
{
}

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
