// The world decal: its frame at the hit, the cut of the hit entity's
// triangles, the fades and what it hands the decal renderer.
//
// Spaces: the frame matrix M (rows X, Y, normal, origin, row vectors) takes
// decal space to world space; L = parent world · M⁻¹ takes the parent's
// local space to decal space, and C = L · diag(2 / width, 2 / height, 1, 1)
// to the clip volume |x|, |y|, |z| ≤ 1 that the triangles are cut by.
#include "engine/effects/decals/EntityDecal.h"

#include "core/math/ConvexPolygon.h"
#include "core/math/Frustum.h"
#include "engine/effects/decals/DecalRender.h"
#include "engine/physics/PhysicsContactInfo.h"
#include "engine/physics/objects/PhysicsObject.h"
#include "engine/physics/objects/PhysicsObjectDynamic.h"
#include "engine/world/EntityCamera.h"
#include "engine/world/EntityStaticMesh.h"
#include "engine/world/TransformManager.h"
#include "engine/world/World.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
// Added to a fixed up direction so that one along the normal still gives a
// frame.
constexpr float UpOffset = 0.01f;
// Points the triangle gather makes room for.
constexpr uint32_t GatherReserve = 1536;
constexpr uint32_t White = 0xFFFFFFFFu;

// The length test keeps a near-zero vector from being divided by its own length. Such a vector
// comes back unchanged, so callers can't count on unit length.
Vec3 NormalizedOrSame(const Vec3& v)
{
    const float length = v.Length();
    return length > kDegenerateLength ? v / length : v;
}

// A value in [-1, 1) from the C library's generator.
float RandomSigned() { return float(std::rand()) * (1.0f / 2147483648.0f) * 2.0f - 1.0f; }

// Null for a contact owned by something other than a static mesh, or with no owner at all.
// CanSpawn and Spawn both take null as a refusal.
CEntityStaticMesh* StaticMeshOf(const CPhysicsContactInfo& contact)
{
    CEntity* owner = contact.m_entity.m_owner;
    if (contact.m_entity.m_ownerKind != CPhysicsEntityInfo::OWNER_STATIC_MESH || !owner)
        return nullptr;
    return owner->As<CEntityStaticMesh>();
}

// Clip space to texture space: u = a·x + 0.5, v = −0.5·y + 0.5, depth =
// 0.5·z + 0.5 (a is ±0.5, the horizontal flip).
Matrix ClipToTexture(float a) { return Matrix{{a, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 0.5f, 0, 0.5f, 0.5f, 0.5f, 1}}; }
} // namespace

CEntityDecal::CEntityDecal()
    : CEntityRenderable(TYPE_DECAL)
{
}

// Spawn fills m_common before the cut can fail, so this also runs for decals that were set up but
// never attached.
CEntityDecal::~CEntityDecal() { m_common.Release(); }

bool CEntityDecal::CanSpawn(const CPhysicsContactInfo& contact)
{
    // Tested before the cast below, which would turn -1 into the largest unsigned index.
    if (contact.m_chunk == -1)
        return false;
    const CEntityStaticMesh* mesh = StaticMeshOf(contact);
    return mesh && mesh->CanSpawnDecal(unsigned(contact.m_chunk));
}

Matrix CEntityDecal::PlaceFrame(const CDecalInfo& info, const Vec3& position, const Vec3& normal)
{
    Vec3 up;
    if (info.m_randomizeRotation)
    {
        up.x = RandomSigned();
        up.y = RandomSigned();
        up.z = RandomSigned();
    }
    else
    {
        up = Vec3(info.m_upX + UpOffset, info.m_upY + UpOffset, info.m_upZ + UpOffset);
    }
    // x is perpendicular to both up and normal, and y is then up flattened into the surface, so
    // the picture's top points along up as far as the surface allows.
    const Vec3 x = NormalizedOrSame(Cross(up, normal));
    const Vec3 y = NormalizedOrSame(Cross(normal, x));
    // Shifts the origin so that the hit lands on texture point (m_centerX, m_centerY) before any
    // flip. With m_sizeX 2 and m_centerX 0 the origin moves by +1 along x; the hit is then at
    // decal x = -1, clip x = -1 and u = 0. A centre of 0.5 leaves the origin on the hit.
    const Vec3 origin =
        position - x * (info.m_sizeX * (info.m_centerX - 0.5f)) + y * (info.m_sizeY * (info.m_centerY - 0.5f));
    Matrix frame = Matrix::Identity();
    frame.SetRow(0, Vec4(x, 0.0f));
    frame.SetRow(1, Vec4(y, 0.0f));
    frame.SetRow(2, Vec4(normal, 0.0f));
    frame.SetRow(3, Vec4(origin, 1.0f));
    return frame;
}

// Works in the parent's local space throughout: the planes, the kept vertices and the box are all
// local, so the decal follows a moving parent without a new cut. Appends to m_vertices without
// clearing them. False when no triangle survives.
bool CEntityDecal::CutTriangles(const CDecalInfo& info, const Matrix& frame, const Matrix& parentWorld,
                                const TDynArray<Vec3>& triangles)
{
    Matrix toDecal;
    Math::MatInverseFull(&toDecal, frame);
    const Matrix local = parentWorld * toDecal;
    Matrix scale = Matrix::Identity();
    // With a width of 4 the factor is 0.5, so decal x = ±2 reaches the clip edges at ±1. Depth is
    // not scaled: the volume reaches one unit to each side of the surface. Both sizes must be
    // non-zero.
    scale(0, 0) = 2.0f / info.m_sizeX;
    scale(1, 1) = 2.0f / info.m_sizeY;
    const Matrix clip = local * scale;
    Frustum volume;
    volume.SetFromMatrix(clip);
    Vec4 planes[Frustum::kPlaneCount];
    for (int i = 0; i < Frustum::kPlaneCount; ++i)
        planes[i] = volume.Plane(i);

    const float a = info.m_randomHorizontalFlip && std::rand() % 2 == 1 ? -0.5f : 0.5f;
    m_projection = clip * ClipToTexture(a);
    // Transposing puts the decal's axes, as seen from local space, into rows 0 to 2. The
    // translation ends up in the fourth column, which MatrixColumns leaves out.
    m_tangentSpace = local.Transposed();
    for (int c = 0; c < 4; ++c)
    {
        // The axes must follow the texture: 2a is 1, or -1 when flipped, and the second axis turns
        // round because v runs against clip y.
        m_tangentSpace(0, c) *= 2.0f * a;
        m_tangentSpace(1, c) *= -1.0f;
    }
    m_tangentSpace.SetRow(3, Vec4(0.0f, 0.0f, 0.0f, 1.0f));
    CDecalRender::MatrixColumns(m_projection, m_projectionColumns);
    CDecalRender::MatrixColumns(m_tangentSpace, m_tangentSpaceColumns);
    const Vec3 decalNormal = m_tangentSpace.Row(2).Xyz();

    for (uint32_t i = 0; i + 2 < triangles.Count(); i += 3)
    {
        const Vec3* corners = &triangles[i];
        const Vec3 normal = NormalizedOrSame(Cross(corners[1] - corners[0], corners[2] - corners[0]));
        // Drops triangles turned away from the decal, such as the far side of a thin wall, which
        // can lie inside the volume too.
        if (Dot(normal, decalNormal) < MinFacing)
            continue;
        ConvexPolygon triangle;
        triangle.CreateTri(corners);
        ConvexPolygon clipped;
        if (!triangle.Split(planes, clipped) || clipped.count <= 2)
            continue;
        // Fans the convex polygon out from its first vertex: five corners give three triangles,
        // nine vertices.
        for (int j = 2; j < clipped.count; ++j)
            for (const Vec3& p : {clipped.vertices[0], clipped.vertices[j - 1], clipped.vertices[j]})
                m_vertices.PushBack(UtilVertex{p, White, Vec2(0.0f, 0.0f)});
    }
    if (m_vertices.Count() == 0)
        return false;
    m_localBox = Box::Empty();
    for (const UtilVertex& v : m_vertices)
    {
        m_localBox.min = Min(m_localBox.min, v.m_pos);
        m_localBox.max = Max(m_localBox.max, v.m_pos);
    }
    return true;
}

bool CEntityDecal::Spawn(const CDecalInfo& info, const CPhysicsContactInfo& contact)
{
    CEntityStaticMesh* parent = StaticMeshOf(contact);
    if (!parent)
        return false;
    const Vec3 normal = contact.m_normal.Xyz();
    m_common.Setup(info, normal);
    const Matrix frame = PlaceFrame(info, contact.m_position.Xyz(), normal);
    m_parentId = parent->GetId();
    // With a dynamic physics object the decal also remembers which mesh of the parent was hit, so
    // that Tick can hide it with that mesh alone.
    if (const CPhysicsObject* physics = parent->GetPhysicsObject())
        if (const CPhysicsObjectDynamic* dynamic = physics->AsDynamic())
            m_meshIndex = parent->GetMeshIndex(dynamic->GetName());

    TDynArray<Vec3> triangles;
    triangles.Reserve(GatherReserve);
    parent->GetGeometryStatic(frame, Vec3(info.m_sizeX, info.m_sizeX, info.m_sizeY), contact, triangles);
    // A parent without a transform has local space equal to world space.
    const Matrix parentWorld =
        parent->m_transformId != -1 ? GTransformManager->GetWorldMatrix(parent->m_transformId) : Matrix::Identity();
    if (!CutTriangles(info, frame, parentWorld, triangles))
        return false;
    // Only reached once the cut has left triangles. Destroy undoes these two steps in reverse
    // order.
    Attach(GWorld);
    SetParent(parent);
    return true;
}

// A positive time only starts the fade and leaves the decal attached: 2 seconds give a rate of
// 0.5, which Tick takes off the alpha per second. Zero or less detaches at once, and does nothing
// if already detached.
void CEntityDecal::Destroy(float time)
{
    if (time > 0.0f)
    {
        m_fadeOutRate = 1.0f / std::max(time, 0.001f);
        return;
    }
    if (!IsAttached())
        return;
    SetParent(nullptr);
    Detach(GWorld);
}

void CEntityDecal::GetTris(unsigned& triangleCount, const UtilVertex*& vertices) const
{
    triangleCount = m_vertices.Count() / 3;
    // Points into the decal's own array, so it must not outlive the decal.
    vertices = m_vertices.Data();
}

int CEntityDecal::UsePostTransformTick() { return IsAttached() ? 2 : 0; }

void CEntityDecal::PostTransformTickMT() { Tick(GetTimeDelta()); }

void CEntityDecal::Tick(float dt)
{
    // Looked up by id on each tick; when no parent is found, the visibility test is skipped and
    // the fade goes on.
    CEntity* parent = m_parentId != 0 ? GWorld->GetEntity(m_parentId) : nullptr;
    if (const CEntityStaticMesh* mesh = parent ? parent->As<CEntityStaticMesh>() : nullptr)
    {
        if (!mesh->IsVisible() || (m_meshIndex != -1 && !mesh->IsMeshVisible(unsigned(m_meshIndex))))
            m_common.m_alpha = 0.0f;
    }
    m_common.m_alpha = std::max(0.0f, m_common.m_alpha - m_fadeOutRate * dt);
    m_common.Tick(dt);
}

const Matrix& CEntityDecal::WorldMatrix() const
{
    // Returned by reference, so the fallback has to be the static identity and not a temporary.
    return m_transformId != -1 ? GTransformManager->GetWorldMatrix(m_transformId) : Matrix::s_identityMat;
}

Box CEntityDecal::GetBoundingBox() const
{
    Box box;
    WorldBox(m_localBox, WorldMatrix(), box);
    return box;
}

void CEntityDecal::GatherRenderListPerChunkMT(CFragmentListMT& list, unsigned short, unsigned short passFlags,
                                              const Box& box) const
{
    if ((passFlags & 1) == 0)
        return;
    const CEntityCamera* camera = GWorld->GetCamera();
    if (!camera)
        return;
    // One facing test for the whole decal, taken from the centre of its box. Only the sign of the
    // dot product counts, so the normal needs no rescaling; a camera level with the surface or
    // behind it draws nothing.
    const Vec3 toCamera = NormalizedOrSame(camera->GetWorldPosition() - GetBoundingBox().Center());
    const Vec3 normal = WorldMatrix().TransformVector(GetLocalNormal());
    if (Dot(toCamera, normal) <= 0.0f)
        return;
    const float visibility = GetChunkDistanceVisibility(nullptr, box, EVM_Decals);
    if (visibility > 0.0f)
        GDecalRender.DrawMT(list, this, visibility);
}
