#pragma once
// The world the kit's query tests ask: a started kit and an empty world whose
// filter reads a ray's filter word as a mask of layer bits, with helpers that
// place shapes and cast rays straight down.
//
// Used by one test thread, apart from the queries a test itself spreads over
// threads.

#include "tests/platform/havok/KitTestStart.h"
#include "tests/platform/havok/KitWorldScene.h"

#include "platform/havok/KitQueries.h"

#include <vector>

// Rays carry a mask of layer bits, as the engine's filter reads them; a word
// of 0 is hit by every ray.
class CRayMaskFilter final : public hkpGroupFilter
{
public:
    using hkpGroupFilter::isCollisionEnabled;
    hkBool isCollisionEnabled(const hkpShapeRayCastInput& input, const hkpShapeContainer& container,
                              hkpShapeKey key) const override
    {
        return Hits(input.m_filterInfo, container.getCollisionFilterInfo(key));
    }
    hkBool isCollisionEnabled(const hkpWorldRayCastInput& input, const hkpCollidable& collidable) const override
    {
        return Hits(input.m_filterInfo, collidable.getCollisionFilterInfo());
    }

private:
    static bool Hits(hkUint32 mask, hkUint32 word) { return word == 0 || ((mask >> (word & 31)) & 1) != 0; }
};

class KitQueries : public CKitTest
{
protected:
    void SetUp() override
    {
        CKitTest::SetUp();
        m_world = new hkpWorld(SKitScene::Cinfo());
        m_worldFilter = new CRayMaskFilter();
        m_world->setCollisionFilter(m_worldFilter);
        m_worldFilter->removeReference();
    }
    void TearDown() override
    {
        m_world->removeReference();
        CKitTest::TearDown();
    }

    static hkpWorldRayCastInput Down(hkReal x, hkReal y, hkUint32 mask = 0xffffffffu, bool askChildren = true)
    {
        hkpWorldRayCastInput input;
        input.m_from.set(x, y, 10.0f);
        input.m_to.set(x, y, -10.0f);
        input.m_filterInfo = mask;
        input.m_enableShapeCollectionFilter = askChildren;
        return input;
    }
    // The fraction of a downward ray from z = 10 to z = -10 at height z.
    static hkReal FractionAt(hkReal z) { return (10.0f - z) / 20.0f; }

    static std::vector<hkpShapeKey> Keys(const hkpWorldRayCastOutput& hit)
    {
        std::vector<hkpShapeKey> keys;
        for (hkpShapeKey key : hit.m_shapeKeys)
        {
            if (key == HK_INVALID_SHAPE_KEY)
                break;
            keys.push_back(key);
        }
        return keys;
    }

    static hkpConvexTransformShape* BoxAt(hkReal x, hkReal y, hkReal z)
    {
        hkpBoxShape* box = new hkpBoxShape(hkVector4f(0.5f, 0.5f, 0.5f));
        hkpConvexTransformShape* placed =
            new hkpConvexTransformShape(box, hkTransformf(hkQuaternionf::getIdentity(), hkVector4f(x, y, z)));
        box->removeReference();
        return placed;
    }

    // A list over the shapes, dropping the caller's references to them.
    static hkpListShape* ListOf(std::vector<hkpShape*> shapes)
    {
        hkpListShape* list = new hkpListShape(shapes.data(), static_cast<int>(shapes.size()));
        for (hkpShape* shape : shapes)
            shape->removeReference();
        return list;
    }

    hkpRigidBody* AddFixed(const hkpShape* shape, hkUint32 filterInfo = 0,
                           const hkVector4f& position = hkVector4f(0.0f, 0.0f, 0.0f))
    {
        hkpRigidBody* body =
            SKitScene::Add(m_world, SKitScene::MakeBody(shape, position, hkpMotion::MOTION_FIXED, filterInfo));
        shape->removeReference();
        return body;
    }

    hkpWorld* m_world = nullptr;
    CRayMaskFilter* m_worldFilter = nullptr; // the world's reference keeps it
};
