/*
 * Hands a rain volume to the renderer and gives the box that bounds it. The entity's world matrix
 * drives both paths: its rows, scaled by m_size, become the box of the record, and their absolute
 * values become the axis-aligned bounds. The camera is taken the other way, through the inverse
 * matrix into entity space, where the distance to the box is simple per-axis arithmetic. Without a
 * transform, identity matrices stand in throughout.
 */
#include "engine/effects/particles/EntityRainBox.h"

#include "core/math/Box.h"
#include "core/math/Matrix.h"
#include "engine/effects/EffectTextures.h"
#include "engine/render/Render.h"
#include "engine/render/RenderList.h"
#include "engine/world/EntityCamera.h"
#include "engine/world/TransformManager.h"
#include "engine/world/World.h"

#include <cmath>

CEntityRainBox::CEntityRainBox()
    : CEntityRenderable(TYPE_RAIN_BOX)
{
}

CEntityRainBox::~CEntityRainBox()
{
    ReleaseTexture(m_splashTexture);
    ReleaseTexture(m_fallTexture);
}

void CEntityRainBox::SetAgent(int agent)
{
    CEntity::SetAgent(agent);
    m_agent = agent;
}

void CEntityRainBox::SetSplashTexture(const char* name) { SetEffectTexture(m_splashTexture, name); }

void CEntityRainBox::SetFallTexture(const char* name) { SetEffectTexture(m_fallTexture, name); }

const Matrix& CEntityRainBox::World() const
{
    return m_transformId != -1 ? GTransformManager->GetWorldMatrix(m_transformId) : Matrix::s_identityMat;
}

void CEntityRainBox::GatherRenderListPerChunk(unsigned short, unsigned short passFlags, const Box&) const
{
    if ((passFlags & 1) == 0)
        return;
    const Matrix& world = World();
    CRainBoxObject& record = *GRender.GetCurrentRenderList().CreateRainBox();
    record.m_world = world;
    record.m_box = world;
    // Scaling row r by the half extent of that axis makes the unit cube [-1, 1] cover the volume:
    // with size 5 and no rotation, local (1, 0, 0) lands 5 units from the centre.
    for (int r = 0; r < 3; ++r)
        record.m_box.SetRow(r, world.Row(r) * (&m_size.x)[r]);
    record.m_textures[0] = TextureIdOf(m_splashTexture);
    record.m_textures[1] = TextureIdOf(m_fallTexture);
    record.m_splashIntensity = m_splashIntensity;
    record.m_fallIntensity = m_fallIntensity;
    record.m_fallSpeed = m_fallSpeed;
    record.m_falloffSize = m_falloffSize;
    record.m_fallTextureTile = m_fallTextureTile;
    record.m_splashTextureTile = m_splashTextureTile;
    record.m_size = m_size;

    const CEntity* camera = static_cast<const CEntity*>(GWorld->GetCamera());
    const Matrix& inverse =
        m_transformId != -1 ? GTransformManager->GetInverseWorldMatrix(m_transformId) : Matrix::s_identityMat;
    const Vec3 eye = inverse.TransformPoint(camera ? camera->GetWorldPosition() : world.GetTranslation());
    // The distance to the box [-size, size] around the entity's origin.
    const Vec3 outside =
        Max(Vec3(std::fabs(eye.x), std::fabs(eye.y), std::fabs(eye.z)) - m_size, Vec3(0.0f, 0.0f, 0.0f));
    record.m_distance = outside.Length();
    record.m_cameraInside = record.m_distance <= CAMERA_INSIDE_DISTANCE;
}

Box CEntityRainBox::GetBoundingBox() const
{
    const Matrix& world = World();
    const Vec3 centre = world.GetTranslation();
    Vec3 extent(0.0f, 0.0f, 0.0f);
    for (int r = 0; r < 3; ++r)
    {
        const Vec4 row = world.Row(r);
        const float size = (&m_size.x)[r];
        // Absolute values keep opposite axes from cancelling. A box of size 5 turned 45 degrees
        // about z reaches 3.54 + 3.54 = 7.07 along x.
        extent += Vec3(std::fabs(row.x), std::fabs(row.y), std::fabs(row.z)) * size;
    }
    return Box(centre - extent, centre + extent);
}
