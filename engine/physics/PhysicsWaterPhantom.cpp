#include "engine/physics/PhysicsWaterPhantom.h"

#include "platform/havok/KitMath.h"
#include "platform/havok/KitShapes.h"

namespace
{
// 4/3 pi, pi/4 (a cylinder in its box) and 5/24 pi (a capsule in its box).
constexpr float SphereFactor = 4.1887903f;
constexpr float CylinderFactor = 0.7853982f;
constexpr float CapsuleFactor = 0.65449846f;

// 8 x the product of the half sizes of the shape's own box.
float LocalBoxVolume(const hkpShape* shape)
{
    hkAabb box;
    shape->getAabb(hkTransformf::getIdentity(), 0.0f, box);
    const float hx = (box.m_max(0) - box.m_min(0)) * 0.5f;
    const float hy = (box.m_max(1) - box.m_min(1)) * 0.5f;
    const float hz = (box.m_max(2) - box.m_min(2)) * 0.5f;
    return 8.0f * hx * hy * hz;
}
} // namespace

float CPhysicsWaterPhantom::ComputeVolume(const hkpShape* shape)
{
    if (!shape)
        return 0.0f;
    switch (shape->getType())
    {
        case hkcdShapeType::SPHERE:
        {
            const float r = static_cast<const hkpSphereShape*>(shape)->getRadius();
            return SphereFactor * r * r * r;
        }
        case hkcdShapeType::CYLINDER: return LocalBoxVolume(shape) * CylinderFactor;
        case hkcdShapeType::BOX:
        {
            const hkVector4f& half = static_cast<const hkpBoxShape*>(shape)->getHalfExtents();
            return 8.0f * half(0) * half(1) * half(2);
        }
        case hkcdShapeType::CAPSULE: return LocalBoxVolume(shape) * CapsuleFactor;
        case hkcdShapeType::CONVEX_VERTICES: return LocalBoxVolume(shape);
        case hkcdShapeType::LIST:
        {
            const hkpListShape* list = static_cast<const hkpListShape*>(shape);
            float volume = 0.0f;
            for (hkpShapeKey key = list->getFirstKey(); key != HK_INVALID_SHAPE_KEY; key = list->getNextKey(key))
                volume += ComputeVolume(list->getChildShape(key));
            return volume;
        }
        case hkcdShapeType::TRANSFORM:
            return ComputeVolume(static_cast<const hkpTransformShape*>(shape)->getChildShape());
        default: return 0.0f;
    }
}
