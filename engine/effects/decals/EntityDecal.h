#pragma once
// CEntityDecal: a world decal, a mark laid over a static mesh entity where a
// trace hit it. Its triangles are cut once, at spawn, out of the hit
// entity's collision triangles around the hit (those facing the hit normal
// within the 0.7 cosine, clipped to the decal's box) and kept in the hit
// entity's local space; the decal then hangs below that entity and follows
// it. Texture coordinates come from the projection; the tangent space gives
// the shaders the decal's axes.
//
// Lifecycle: Spawn attaches it to the world below the hit entity; Destroy
// with a positive time fades the alpha out (the decal stays at alpha 0 until
// destroyed), with none detaches it at once. Hiding the parent (or its hit
// sub-mesh) hides the decal for good: alpha never rises again.
//
// Failure: CanSpawn refuses a contact without a chunk or on a chunk whose
// material forbids decals; Spawn answers false when no triangle survives,
// and the caller destroys the entity. Nothing is reported.
//
// Threads: Spawn, Destroy and the destructor on the main thread;
// PostTransformTickMT in the post-transform jobs (own fields, read-only
// parent state); GatherRenderListPerChunkMT and GetBoundingBox on the
// render-list jobs, reading only.

#include "core/base/DynArray.h"
#include "core/math/Box.h"
#include "core/math/Matrix.h"
#include "core/math/Vector.h"
#include "engine/effects/DecalInfo.h"
#include "engine/resource/VertexFormats.h"
#include "engine/world/EntityRenderable.h"

#include <cmath>
#include <cstdint>

class CPhysicsContactInfo;

class CEntityDecal : public CEntityRenderable
{
public:
    static constexpr uint32_t ENTITY_TYPE = TYPE_DECAL;
    // Below this cosine between a triangle's normal and the decal's, the
    // triangle gets nothing.
    static constexpr float MinFacing = 0.7f;

    CEntityDecal();
    ~CEntityDecal() override;

    // Whether a decal may be made on the contact's chunk.
    static bool CanSpawn(const CPhysicsContactInfo& contact);
    // Builds the decal on the contact's static mesh entity; on true it is in
    // the world below that entity.
    bool Spawn(const CDecalInfo& info, const CPhysicsContactInfo& contact);
    // time > 0: fade out over time seconds; else out of the world at once.
    void Destroy(float time);

    // The steps of Spawn without the world: the decal's frame at the hit
    // (its rows X, Y, normal, origin; random up when the description says
    // so), and the cut of triangles (in the parent's local space, three
    // points each) that fills the projection, the tangent space, the
    // vertices and the local box. False when no vertex results.
    static Matrix PlaceFrame(const CDecalInfo& info, const Vec3& position, const Vec3& normal);
    bool CutTriangles(const CDecalInfo& info, const Matrix& frame, const Matrix& parentWorld,
                      const TDynArray<Vec3>& triangles);

    void GetTris(unsigned& triangleCount, const UtilVertex*& vertices) const;
    void GetProjection(Matrix& out) const { out = m_projection; }
    void GetTangentSpace(Matrix& out) const { out = m_tangentSpace; }
    // The projection and the tangent space as the shaders take them (each
    // matrix's first three columns), made with them at the cut: the decal
    // renderer writes them every frame the decal is seen.
    const Vec4* GetProjectionColumns() const { return m_projectionColumns; }
    const Vec4* GetTangentSpaceColumns() const { return m_tangentSpaceColumns; }
    // The decal normal in the parent's space: the tangent space's third row.
    Vec3 GetLocalNormal() const
    {
        return Vec3(m_tangentSpaceColumns[0].z, m_tangentSpaceColumns[1].z, m_tangentSpaceColumns[2].z);
    }
    const SDecalCommon& GetCommon() const { return m_common; }
    SDecalCommon& GetCommon() { return m_common; }
    const Box& GetLocalBox() const { return m_localBox; }
    int GetParentId() const { return m_parentId; }
    int GetMeshIndex() const { return m_meshIndex; }

    // --- Entity operations ---
    int UsePostTransformTick() override;
    void PostTransformTick() override {}
    void PostTransformTickMT() override;
    // One step of the post-transform tick over dt seconds.
    void Tick(float dt);
    void GatherRenderListPerChunkMT(CFragmentListMT& list, unsigned short chunk, unsigned short passFlags,
                                    const Box& box) const override;
    Box GetBoundingBox() const override;
    // A local box in world space: its centre moved, its half extents taken
    // through the absolute rotation. Written in place, for the renderer's
    // every decal.
    static void WorldBox(const Box& local, const Matrix& world, Box& out)
    {
        const Vec3 half = (local.max - local.min) * 0.5f;
        const Vec3 centre = world.TransformPoint(local.Center());
        const float* m = world.m;
        const Vec3 extent(std::fabs(m[0]) * half.x + std::fabs(m[4]) * half.y + std::fabs(m[8]) * half.z,
                          std::fabs(m[1]) * half.x + std::fabs(m[5]) * half.y + std::fabs(m[9]) * half.z,
                          std::fabs(m[2]) * half.x + std::fabs(m[6]) * half.y + std::fabs(m[10]) * half.z);
        out.min = centre - extent;
        out.max = centre + extent;
    }
    // The entity's world matrix (the parent's while attached below it).
    const Matrix& WorldMatrix() const;

private:
    // What the decal renderer reads each frame comes first and together.
    TDynArray<UtilVertex> m_vertices; // three per triangle, parent's local space
    Box m_localBox = Box::Empty();
    Vec4 m_projectionColumns[3] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    Vec4 m_tangentSpaceColumns[3] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    SDecalCommon m_common;
    Matrix m_projection = Matrix::Identity();
    Matrix m_tangentSpace = Matrix::Identity();
    int m_parentId = 0;
    int m_meshIndex = -1;
    float m_fadeOutRate = 0.0f;
};
