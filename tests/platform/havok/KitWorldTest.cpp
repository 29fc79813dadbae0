// The kit world: bodies at rest, stepping whole and in halves, repeatability.

#include "tests/platform/havok/KitTestStart.h"
#include "tests/platform/havok/KitWorldScene.h"

namespace
{
class KitWorld : public CKitTest
{
};

TEST_F(KitWorld, BoxesRestOnTheGroundAtTheirHalfHeight)
{
    struct SCase
    {
        hkReal halfHeight;
        hkReal dropHeight;
    };
    const SCase cases[] = {{0.5f, 2.0f}, {0.25f, 1.0f}, {1.0f, 1.5f}};
    for (const SCase& c : cases)
    {
        hkpWorld* world = new hkpWorld(SKitScene::Cinfo());
        SKitScene::AddGround(world);
        hkpRigidBody* box =
            SKitScene::Add(world, SKitScene::MakeBox(hkVector4f(0.5f, 0.5f, c.halfHeight),
                                                     hkVector4f(0.0f, 0.0f, c.dropHeight), hkpMotion::MOTION_DYNAMIC));
        SKitScene::Step(world, 180);
        EXPECT_NEAR(box->getPosition()(2), c.halfHeight, 0.02f) << "half height " << c.halfHeight;
        EXPECT_NEAR(box->getLinearVelocity().length3(), 0.0f, 0.05f);
        world->removeReference();
    }
}
} // namespace
