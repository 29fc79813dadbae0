// The physics world's queries: ray traces, the water trace and the
// penetration tests. Each calls the kit world directly on the calling thread
// and writes what it found into CPhysicsContactInfo records. A trace reads a
// hit's owner from the body's entity info; a level mesh's triangle, chunk and
// materials from the hit's shape keys (a tree over a list of mesh trees, or
// lists of them), and the materials from the static mesh through the host.

#include "engine/physics/PhysicsWorld.h"

#include "engine/physics/PhysicsCollisionFilter.h"
#include "engine/physics/PhysicsContactInfo.h"
#include "engine/physics/PhysicsConversions.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsPhantom.h"
#include "engine/physics/PhysicsUserData.h"
#include "engine/physics/PhysicsWorldHost.h"
#include "platform/havok/KitAnimation.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitPhantoms.h"
#include "platform/havok/KitQueries.h"
#include "platform/havok/KitShapes.h"

namespace
{
hkpWorldRayCastInput RayInput(const Vec4& from, const Vec4& to, unsigned rayMask)
{
    hkpWorldRayCastInput input;
    Vec4ToHavokVector(from, input.m_from);
    Vec4ToHavokVector(to, input.m_to);
    input.m_enableShapeCollectionFilter = true;
    input.m_filterInfo = rayMask;
    return input;
}

// Where, at what fraction and with what normal the ray hit.
void SetHitPlace(CPhysicsContactInfo& result, const Vec4& from, const Vec4& to, const hkpWorldRayCastOutput& hit)
{
    result.m_fraction = hit.m_hitFraction;
    result.m_position = from + (to - from) * hit.m_hitFraction;
    result.m_normal = HavokVectorToVec4(hit.m_normal);
    result.m_hit = true;
}

// The container child of a shape; null without a container or such a child.
const hkpShape* ContainerChild(const hkpShape* shape, hkpShapeKey key)
{
    const hkpShapeContainer* container = shape ? shape->getContainer() : nullptr;
    return container ? container->getChildShape(key) : nullptr;
}

// The mesh shape a shape stands for: itself, or the mesh under a tree.
hkpExtendedMeshShape* MeshShapeOf(const hkpShape* shape)
{
    if (shape && shape->getType() == hkcdShapeType::MOPP)
        shape = static_cast<const hkpMoppBvTreeShape*>(shape)->getShapeCollection();
    if (!shape || shape->getType() != hkcdShapeType::EXTENDED_MESH)
        return nullptr;
    return const_cast<hkpExtendedMeshShape*>(static_cast<const hkpExtendedMeshShape*>(shape));
}

void ClearMeshIndices(CPhysicsContactInfo& result)
{
    result.m_index0 = -1;
    result.m_triangle = -1;
    result.m_subPart = -1;
    result.m_chunk = -1;
    result.m_subPartValue = -1;
}
} // namespace

bool CPhysicsWorld::Trace(const Vec4& from, const Vec4& to, unsigned rayMask, CPhysicsContactInfo& result,
                          bool wantMaterial) const
{
    hkpWorldRayCastOutput hit;
    m_world->castRay(RayInput(from, to, rayMask), hit);
    if (!hit.hasHit())
    {
        result.m_hit = false;
        return false;
    }
    SetHitPlace(result, from, to, hit);
    GetEntityDataFromTraceOutput(result, hit, wantMaterial);
    return true;
}

int CPhysicsWorld::Trace(const Vec4& from, const Vec4& to, unsigned rayMask, TDynArray<CPhysicsContactInfo>& results,
                         bool wantMaterial) const
{
    hkpAllRayHitCollector collector;
    m_world->castRay(RayInput(from, to, rayMask), collector);
    const hkArray<hkpWorldRayCastOutput>& hits = collector.getHits();
    results.Resize(uint32_t(hits.getSize()));
    for (int i = 0; i < hits.getSize(); ++i)
    {
        SetHitPlace(results[uint32_t(i)], from, to, hits[i]);
        GetEntityDataFromTraceOutput(results[uint32_t(i)], hits[i], wantMaterial);
    }
    return hits.getSize();
}

bool CPhysicsWorld::TraceWater(const Vec3& from, const Vec3& to, CPhysicsContactInfo& result, bool) const
{
    const Vec4 start(from, 0.0f);
    const Vec4 end(to, 0.0f);
    hkpWorldRayCastOutput hit;
    m_world->castRay(RayInput(start, end, EPL_Phantom), hit);
    const hkpCollidable* root = hit.m_rootCollidable;
    if (!root || root->getCollisionFilterInfo() != CPhysicsCollisionFilter::PhysicsLayerToHavokLayer(EPL_Phantom) ||
        root->getType() != hkpCollidable::BROAD_PHASE_PHANTOM)
        return false;
    const auto* phantom = static_cast<const hkpWorldObject*>(root->getOwner());
    const IPhantom* owner = phantom ? reinterpret_cast<const IPhantom*>(phantom->getUserData()) : nullptr;
    if (!owner || owner->GetPhantomType() != IPhantom::PHANTOM_WATER)
        return false;
    SetHitPlace(result, start, end, hit);
    result.m_index0 = owner->GetAgentId();
    return true;
}

void CPhysicsWorld::GetEntityDataFromTraceOutput(CPhysicsContactInfo& result, const hkpWorldRayCastOutput& hit,
                                                 bool wantMaterial) const
{
    const CPhysicsEntityInfo* info = CPhysicsEntityInfo::FromCollidable(hit.m_rootCollidable);
    if (!info)
        return;
    result.m_entity = *info;
    if (info->m_ownerKind == CPhysicsEntityInfo::OWNER_SKINNED_MESH)
    {
        result.m_materialName = String();
        result.m_secondMaterialName = String();
        ClearMeshIndices(result);
        return;
    }
    if (info->m_ownerKind != CPhysicsEntityInfo::OWNER_STATIC_MESH)
        return;
    hkpExtendedMeshShape* const heldShape = result.m_meshShape;
    if (wantMaterial && GetTriangleIndexFromTraceOutput(result, hit))
    {
        // The host answers false for a mesh that is not loaded or a chunk it
        // does not have; the indices found then count for nothing.
        if (GetPhysicsWorldHost().GetStaticMeshChunkMaterials(
                info->m_owner, unsigned(result.m_chunk), unsigned(result.m_subPartValue), unsigned(result.m_triangle),
                result.m_materialName, result.m_secondMaterialName))
            return;
        result.m_meshShape = heldShape;
    }
    ClearMeshIndices(result);
}

bool CPhysicsWorld::GetTriangleIndexFromTraceOutput(CPhysicsContactInfo& result, const hkpWorldRayCastOutput& hit) const
{
    const hkpShape* root = hit.m_rootCollidable ? hit.m_rootCollidable->getShape() : nullptr;
    if (!root)
        return false;
    const hkpShapeKey* k = hit.m_shapeKeys;
    const auto has = [k](int i) { return k[i] != HK_INVALID_SHAPE_KEY; };
    const hkpShape* reached = nullptr;
    hkpShapeKey terminal = HK_INVALID_SHAPE_KEY;
    int32_t index0 = -1;
    switch (root->getType())
    {
        case hkcdShapeType::LIST:
            if (!has(0) || !has(1) || (!has(2) && has(4)) || (!has(3) && !has(4)))
                return false;
            reached = ContainerChild(ContainerChild(root, k[0]), k[1]);
            if (has(3))
                reached = ContainerChild(reached, k[2]);
            terminal = has(3) ? k[3] : k[2];
            index0 = int32_t(k[0]);
            break;
        case hkcdShapeType::MOPP:
            if (!has(0) || !has(1))
                return false;
            reached = ContainerChild(root, k[0]);
            terminal = k[1];
            break;
        default:
            // A body of one mesh, or of convex shapes: no level-mesh indices.
            return false;
    }
    hkpExtendedMeshShape* mesh = MeshShapeOf(reached);
    // The chunk must be one of the mesh's before its materials are looked up.
    if (!mesh || int(terminal >> 16) >= mesh->getNumTrianglesSubparts())
        return false;
    unsigned subPart = 0;
    unsigned firstChunk = 0;
    unsigned subPartValue = 0;
    unsigned triangle = 0;
    ExtractHitInfo(&subPart, &firstChunk, &subPartValue, &triangle, terminal, mesh);
    result.m_index0 = index0;
    result.m_triangle = int32_t(triangle);
    result.m_subPart = int32_t(subPart);
    result.m_chunk = int32_t(subPart + firstChunk);
    result.m_subPartValue = int32_t(subPartValue);
    result.m_meshShape = mesh;
    return true;
}

void CPhysicsWorld::ExtractHitInfo(unsigned* subPart, unsigned* shapeValue, unsigned* subPartValue, unsigned* triangle,
                                   unsigned key, hkpExtendedMeshShape* shape)
{
    *subPart = key >> 16;
    *shapeValue = unsigned(shape->getUserData());
    // A key beyond the mesh's subparts has no subpart value.
    *subPartValue = int(*subPart) < shape->getNumTrianglesSubparts()
                        ? unsigned(shape->getTrianglesSubpartAt(int(*subPart)).m_userData)
                        : ~0u;
    *triangle = key & 0xFFFFu;
}

bool CPhysicsWorld::IsPenetrating(const hkpRigidBody* body, float tolerance, hkpCollisionInput* input) const
{
    const hkpCollisionInput& collisionInput = input ? *input : *m_world->getCollisionInput();
    hkpClosestCdPointCollector collector;
    collector.reset();
    m_world->getClosestPoints(body->getCollidable(), collisionInput, collector);
    return collector.hasHit() && collector.getHitContact().getDistance() < -tolerance;
}

bool CPhysicsWorld::IsPenetrating(const hkaRagdollInstance* ragdoll, float tolerance, hkpCollisionInput* input) const
{
    for (const hkpRigidBody* body : ragdoll->getRigidBodyArray())
        if (IsPenetrating(body, tolerance, input))
            return true;
    return false;
}
