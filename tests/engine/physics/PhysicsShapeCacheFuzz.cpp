// Fuzz target of the physics shape cache reader: any bytes are either
// refused or read into buffers and kit shapes that can be used: every mesh's
// tree and the compound tree over them answer rays, and the resource frees
// what it read.
#include "core/files/FileSystem.h"
#include "engine/physics/objects/PhysicsShapeRes.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitQueries.h"
#include "platform/havok/KitWorld.h"

#include <cstddef>
#include <cstdint>

namespace
{
// Rays down through the shape's box, on a small grid.
void CastRays(const hkpShape* shape)
{
    hkpWorldCinfo info;
    hkpWorld* world = new hkpWorld(info);
    hkpRigidBodyCinfo bodyInfo;
    bodyInfo.m_shape = shape;
    bodyInfo.m_motionType = hkpMotion::MOTION_FIXED;
    hkpRigidBody* body = new hkpRigidBody(bodyInfo);
    world->addEntity(body);
    hkAabb box;
    shape->getAabb(hkTransformf::getIdentity(), 0.0f, box);
    for (int i = 0; i <= 4; ++i)
    {
        for (int j = 0; j <= 4; ++j)
        {
            const float x = box.m_min(0) + (box.m_max(0) - box.m_min(0)) * float(i) / 4.0f;
            const float y = box.m_min(1) + (box.m_max(1) - box.m_min(1)) * float(j) / 4.0f;
            hkpWorldRayCastInput input;
            input.m_from.set(x, y, box.m_max(2) + 1.0f);
            input.m_to.set(x, y, box.m_min(2) - 1.0f);
            hkpWorldRayCastOutput output;
            world->castRay(input, output);
        }
    }
    world->removeEntity(body);
    body->removeReference();
    world->removeReference();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    const String fileName("fuzz\\shape.mopp");
    GFileSystem.SetVirtualFile(fileName, reinterpret_cast<const char*>(data), uint32_t(size));
    CPath path;
    path.Set("fuzz\\shape");
    {
        CPhysicsShapeRes res(path);
        if (res.ReadData(fileName))
        {
            for (uint32_t i = 0; i < res.GetMeshes().Count(); ++i)
                CastRays(res.GetHavokShape(i));
            if (hkpMoppBvTreeShape* compound = res.GetCompoundHavokShape(EPL_LevelStatic))
            {
                CastRays(compound);
                compound->removeReference();
            }
        }
    }
    GFileSystem.RemoveVirtualFile(fileName);
    return 0;
}
