// The environment-map entity: the world's list and the render scene's grid
// while attached (and enabled), its cube texture, the oriented clip box and
// the gather priority, and the request that renders and saves the map.
#include "engine/world/EntityEnvMap.h"

#include "core/files/FileSystem.h"
#include "core/messaging/Pipe.h"
#include "core/log/Log.h"
#include "core/math/Geometry3D.h"
#include "engine/render/Render.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/ResourceSystem.h"
#include "engine/resource/TextureRes.h"
#include "engine/visibility/RenderScene.h"
#include "engine/world/TransformManager.h"
#include "engine/world/World.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
constexpr uint8_t CubeTextureType = 3;
constexpr float NoClipBoxReach = 1000.0f;
constexpr int ClipBoxPriority = 1000000;
constexpr float EnvMapDegreesToRadians = 0.017453292f;

// The cube-shot request of the renderer's pre-draw pipe: the path in a
// zero-filled field, the face size and three flags, each 1.
constexpr unsigned CubeShotPathBytes = 1024;
// Generate writes 1024 bytes of path, 4 of face size and 4 of flags, the last of them padding:
// 1032 bytes, which has to stay equal to this sum.
constexpr unsigned CubeShotBytes = CubeShotPathBytes + 4 + 3 + 1;

// Whether a name, put after the generated-maps folder, stays inside it: not
// empty, no folder separator, no ".." and no drive (a colon).
bool IsSafeFileName(const String& name)
{
    const char* text = name.c_str();
    if (name.IsEmpty() || std::strcmp(text, "..") == 0)
        return false;
    return std::strpbrk(text, "\\/:") == nullptr;
}

// A power of two has a single bit set, and value - 1 clears it: 256 & 255 is 0, but 96 & 95 is 64.
// The first test keeps out 0, which would pass the second.
bool IsPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }

Vec3 Abs(const Vec4& v) { return Vec3(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }
} // namespace

CEntityEnvMap::CEntityEnvMap()
    : CEntity(TYPE_ENVMAP)
{
}

CEntityEnvMap::~CEntityEnvMap()
{
    if (CWorld* world = GWorld)
    {
        // A map that went through Detach is already out of the list, so it is looked up first. The
        // grid id is tested separately, because a disabled map is listed without a grid entry.
        if (world->FindEnvMap(this) != -1)
            world->OnDetachEnvMap(this);
        if (m_renderSceneId != CVisGrid::None)
            RemoveFromRenderScene(*world);
    }
    if (m_texture)
        m_texture->RemoveRef(0);
}

CEntityEnvMap& CEntityEnvMap::operator=(const CEntityEnvMap& other)
{
    if (this == &other)
        return *this;
    m_mapSize = other.m_mapSize;
    m_name = other.m_name;
    // The other's texture gains its reference before the old one is released: if both maps share
    // one texture, releasing first could drop its last reference.
    if (other.m_texture)
        other.m_texture->AddRef(false, 0);
    if (m_texture)
        m_texture->RemoveRef(0);
    m_texture = other.m_texture;
    m_clipBoxEnabled = other.m_clipBoxEnabled;
    m_clipBoxOffset = other.m_clipBoxOffset;
    m_clipBoxSize = other.m_clipBoxSize;
    m_clipBoxAngles = other.m_clipBoxAngles;
    m_areaModifierName = other.m_areaModifierName;
    m_mapState = other.m_mapState;
    // Runs after the copies because switching on recomputes the clip box and enters the grid with
    // it. With the flag unchanged it returns at once, and copied box settings wait for the next
    // transform tick.
    SetEnabled(other.m_enabled);
    return *this;
}

void CEntityEnvMap::AddToRenderScene(CWorld& world)
{
    m_renderSceneId = world.GetRenderScene()->AddEnvMap(this, 0, GetBoundingBox(),
                                                        static_cast<EAlwaysVisibleLevel>(m_alwaysVisibleLevel));
}

void CEntityEnvMap::RemoveFromRenderScene(CWorld& world)
{
    world.GetRenderScene()->RemoveEnvMap(m_renderSceneId, static_cast<EAlwaysVisibleLevel>(m_alwaysVisibleLevel));
    m_renderSceneId = CVisGrid::None;
}

void CEntityEnvMap::Attach(CWorld* world)
{
    CEntity::Attach(world);
    world->OnAttachEnvMap(this);
    if (!m_enabled)
        return;
    // The box has to be built first: GetBoundingBox hands the grid m_worldBox, which is still
    // Box::Empty() if nothing has computed it.
    UpdateClipBox();
    AddToRenderScene(*world);
}

void CEntityEnvMap::Detach(CWorld* world)
{
    world->OnDetachEnvMap(this);
    CEntity::Detach(world);
    if (m_enabled)
        RemoveFromRenderScene(*world);
}

void CEntityEnvMap::TransformTickMT()
{
    // Runs for disabled maps too, so their clip matrices follow the entity; the grid move below
    // needs an id that a disabled map does not have.
    UpdateClipBox();
    if (m_enabled)
        GWorld->GetRenderScene()->UpdateEnvMapMT(m_renderSceneId, GetBoundingBox(),
                                                 static_cast<EAlwaysVisibleLevel>(m_alwaysVisibleLevel));
}

Box CEntityEnvMap::GetBoundingBox() const
{
    if (m_clipBoxEnabled)
        return m_worldBox;
    const Vec3 position = GetWorldPosition();
    const Vec3 reach(NoClipBoxReach, NoClipBoxReach, NoClipBoxReach);
    return Box(position - reach, position + reach);
}

void CEntityEnvMap::SetEnabled(bool enabled)
{
    // Also keeps an enabled map from being added twice, which would overwrite m_renderSceneId and
    // lose the first entry.
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    const bool placed = m_transformId != -1;
    if (enabled)
    {
        UpdateClipBox();
        if (placed)
            AddToRenderScene(*GWorld);
    }
    else if (placed)
        RemoveFromRenderScene(*GWorld);
}

void CEntityEnvMap::SetEnvMapName(const char* name)
{
    m_name = String(name);
    if (m_texture)
        m_texture->RemoveRef(0);
    m_texture = GTexRes.GetRes(m_name, 0);
    const bool cube = m_texture && m_texture->GetType() == CubeTextureType;
    if (cube && !GTexRes.IsDefaultRes(m_texture))
        return;
    if (!cube)
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Non env map texture, forcing blank env map\n");
    // Gives back the reference from GetRes before the pointer is overwritten. The black cube then
    // gets a reference of its own, so the destructor can release either texture in the same way.
    if (m_texture)
        m_texture->RemoveRef(0);
    m_texture = GResourceSystem.m_systemTextures[CResourceSystem::SystemTextureBlackCube];
    if (m_texture)
        m_texture->AddRef(true, 0);
}

void CEntityEnvMap::SetClipBoxAngle(float x, float y, float z)
{
    m_clipBoxAngles = Vec3(x * EnvMapDegreesToRadians, y * EnvMapDegreesToRadians, z * EnvMapDegreesToRadians);
}

void CEntityEnvMap::UpdateClipBox()
{
    const Matrix& world =
        m_transformId != -1 ? GTransformManager->GetWorldMatrix(m_transformId) : Matrix::s_identityMat;
    // The rotation about x, then y, then z, as a quaternion of the half angles.
    const double hx = m_clipBoxAngles.x * 0.5, hy = m_clipBoxAngles.y * 0.5, hz = m_clipBoxAngles.z * 0.5;
    const float cx = static_cast<float>(std::cos(hx)), sx = static_cast<float>(std::sin(hx));
    const float cy = static_cast<float>(std::cos(hy)), sy = static_cast<float>(std::sin(hy));
    const float cz = static_cast<float>(std::cos(hz)), sz = static_cast<float>(std::sin(hz));
    const float w = cx * cy * cz + sx * sy * sz;
    const float x = sx * cy * cz - cx * sy * sz;
    const float y = cx * sy * cz + sx * cy * sz;
    const float z = cx * cy * sz - sx * sy * cz;
    // Row i holds the weights of the entity's axes in clip axis i. For 90 degrees about z, w = z =
    // 0.7071 and x = y = 0, so row 0 is (0, -1, 0) and row 1 is (1, 0, 0): the clip x axis points
    // along the entity's -y and the clip y axis along its x.
    const Vec3 rotation[3] = {
        {1.0f - 2.0f * y * y - 2.0f * z * z, 2.0f * x * y - 2.0f * z * w, 2.0f * x * z + 2.0f * y * w},
        {2.0f * x * y + 2.0f * z * w, 1.0f - 2.0f * x * x - 2.0f * z * z, 2.0f * y * z - 2.0f * x * w},
        {2.0f * x * z - 2.0f * y * w, 2.0f * y * z + 2.0f * x * w, 1.0f - 2.0f * x * x - 2.0f * y * y},
    };
    const Vec3 axes[3] = {world.Row(0).Xyz(), world.Row(1).Xyz(), world.Row(2).Xyz()};
    const Vec3& o = m_clipBoxOffset;
    const Vec3 centre = axes[0] * o.x + axes[1] * o.y + axes[2] * o.z + world.GetTranslation();

    m_clipToWorld = Matrix::Identity();
    for (int i = 0; i < 3; ++i)
    {
        const Vec3 row = axes[0] * rotation[i].x + axes[1] * rotation[i].y + axes[2] * rotation[i].z;
        m_clipToWorld.SetRow(i, Vec4(row.x, row.y, row.z, 0.0f));
    }
    m_clipToWorld.SetRow(3, Vec4(centre.x, centre.y, centre.z, 1.0f));

    // The transpose inverts the rotation as long as the three rows are unit length and
    // perpendicular, so this relies on a world matrix without scale. Row 3 then sends the centre
    // to the origin: for an unrotated box at (10, 0, 0) it is (-10, 0, 0).
    m_worldToClip = Matrix::Identity();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m_worldToClip(r, c) = m_clipToWorld(c, r);
    m_worldToClip.SetRow(3, Vec4(-Dot(centre, m_clipToWorld.Row(0).Xyz()), -Dot(centre, m_clipToWorld.Row(1).Xyz()),
                                 -Dot(centre, m_clipToWorld.Row(2).Xyz()), 1.0f));

    const Vec3& s = m_clipBoxSize;
    // Each clip axis adds its absolute reach on every world axis, so opposite signs cannot cancel.
    // Half extents (2, 1, 1) turned 90 degrees about z give (1, 2, 1).
    const Vec3 half =
        Abs(m_clipToWorld.Row(0)) * s.x + Abs(m_clipToWorld.Row(1)) * s.y + Abs(m_clipToWorld.Row(2)) * s.z;
    m_worldBox = Box(centre - half, centre + half);
}

bool CEntityEnvMap::IntersectBoxWS(const Box& box) const
{
    if (!m_clipBoxEnabled)
        return true;
    const Box local(-m_clipBoxSize, m_clipBoxSize);
    return Math::AABBIntersectOOBB(box, local, m_clipToWorld, m_worldToClip, 0);
}

int CEntityEnvMap::GetGatherPriority(const Box& box) const
{
    // UpdateClipBox fills this translation whether or not the clip box is enabled, so the distance
    // holds for both kinds. A clip box 12.4 away scores 1000000 - 12 = 999988; a map without one,
    // 3 away, scores -3.
    const float distance = (box.Center() - m_clipToWorld.GetTranslation()).Length();
    return (m_clipBoxEnabled ? ClipBoxPriority : 0) - static_cast<int>(std::floor(distance + 0.5f));
}

void CEntityEnvMap::Generate() const
{
    if (m_name.Length() > MaxNameLength)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Envmap name: %s too long, skipping!\n", m_name.c_str());
        return;
    }
    // The name comes from level data and ends up in a file path: nothing
    // that could point outside the generated-maps folder is written.
    if (!IsSafeFileName(m_name))
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Envmap name: '%s' is not a plain file name, skipping!\n",
                          m_name.c_str());
        return;
    }
    int size = m_mapSize;
    if (!IsPowerOfTwo(size))
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Envmap %s size not power of 2, using 256!\n", m_name.c_str());
        size = DefaultGenerateSize;
    }
    // The whole field goes into the pipe, so it is zeroed to leave no stray stack bytes after the
    // path.
    char path[CubeShotPathBytes] = {};
    std::snprintf(path, sizeof(path), "%s%s%s", GFileSystem.GetDataFolder().c_str(), TEXTURE_DIR, m_name.c_str());
    const int32_t faceSize = size;
    const uint8_t flags[4] = {1, 1, 1, 0}; // the three flags, then padding

    CPipe& pipe = GRender.BeginPreDrawCmd(EPDC_CubeShot, CubeShotBytes);
    pipe.Write(path, CubeShotPathBytes);
    pipe.Write(&faceSize, sizeof(faceSize));
    pipe.Write(flags, sizeof(flags));
    GRender.EndPreDrawCmd();
}
