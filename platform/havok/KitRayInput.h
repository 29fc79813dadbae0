#pragma once
// The inputs of the kit's ray casts: a ray through the world, and a ray
// against one shape. Both carry the filter word the collision filter's ray
// questions read (a layer mask with the engine's filter).
//
// Threads: values only.

#include "platform/havok/KitBase.h"
#include "platform/havok/KitMath.h"

class hkpCollisionFilter;

struct hkpShapeRayCastInput
{
    hkVector4f m_from;
    hkVector4f m_to;
    hkUint32 m_filterInfo = 0;
    // Asked about each child of a shape collection the ray meets; null asks
    // nothing.
    const hkpCollisionFilter* m_rayShapeCollectionFilter = nullptr;
    hkUlong m_userData = 0;
};

struct hkpWorldRayCastInput
{
    hkVector4f m_from;
    hkVector4f m_to;
    // Whether the world's filter is asked about the children of shape
    // collections as well as about whole collidables.
    hkBool m_enableShapeCollectionFilter = false;
    hkUint32 m_filterInfo = 0;
    hkUlong m_userData = 0;
};
