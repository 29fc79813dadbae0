// The look-at's targets in a test world: an entity's position and an
// attachment's transform, taken into the model space of a moved and turned
// sampled entity; missing entities and attachments.
#include "engine/animation/AnimTransformProcedureLookAtWorld.h"
#include "engine/world/Entity.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Its attachment "eye" is a transform of its own at a world point.
class CEyedEntity final : public CEntity
{
public:
    CEyedEntity()
        : CEntity(TYPE_DUMMY)
    {
    }
    int UpdateAttachment(const String& name) const override { return name == String("eye") ? m_eye : -1; }
    int m_eye = -1;
};

void ExpectPoint(const Vec3& actual, const Vec3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}
} // namespace

TEST(AnimLookAtWorld, TargetsAreFoundInTheSampledEntitysModelSpace)
{
    CTestWorld world;
    CEntity sampled(CEntity::TYPE_DUMMY);
    CEyedEntity target;
    sampled.Attach(world.Get());
    target.Attach(world.Get());
    // The sampled entity at (10, 0, 0), turned a quarter about z: the world's
    // y axis is along its model x axis, the world's x along its model y.
    const float h = std::sqrt(0.5f);
    sampled.SetLocalTransform(Vec3(10, 0, 0), Quaternion(h, 0, 0, h));
    target.SetLocalTransform(Vec3(10, 3, 1), Quaternion::Identity());
    target.m_eye = GTransformManager->GetTransformId(nullptr);
    GTransformManager->SetLocalPosition(target.m_eye, Vec3(12, 0, 5));
    GTransformManager->InvalidateRecursiveMT(target.m_eye);
    GTransformManager->Update();

    Vec3 point;
    const unsigned id = unsigned(target.GetId());
    ASSERT_EQ(GWorldAnimLookAtHost.GetTargetInModelSpace(&sampled, id, String(), point), IAnimLookAtHost::TARGET_FOUND);
    const Vec3 entity = point;
    ASSERT_EQ(GWorldAnimLookAtHost.GetTargetInModelSpace(&sampled, id, String("eye"), point),
              IAnimLookAtHost::TARGET_FOUND);
    const Vec3 eye = point;
    // Same distance from the sampled entity as in the world, height kept.
    EXPECT_NEAR(entity.Length(), std::sqrt(10.0f), 1e-4f);
    EXPECT_NEAR(entity.z, 1.0f, 1e-4f);
    EXPECT_NEAR(std::fabs(entity.x), 3.0f, 1e-4f) << "world y along model x";
    EXPECT_NEAR(std::fabs(eye.y), 2.0f, 1e-4f) << "world x along model y";
    EXPECT_NEAR(eye.z, 5.0f, 1e-4f);

    // Without a transform the sampled entity takes the world point.
    ASSERT_EQ(GWorldAnimLookAtHost.GetTargetInModelSpace(nullptr, id, String(), point), IAnimLookAtHost::TARGET_FOUND);
    ExpectPoint(point, Vec3(10, 3, 1), "world point");

    EXPECT_EQ(GWorldAnimLookAtHost.GetTargetInModelSpace(&sampled, id, String("ear"), point),
              IAnimLookAtHost::ATTACHMENT_MISSING);
    EXPECT_EQ(GWorldAnimLookAtHost.GetTargetInModelSpace(&sampled, id + 100, String(), point),
              IAnimLookAtHost::TARGET_MISSING);
    GTransformManager->FreeTransformId(target.m_eye);
    target.Detach(world.Get());
    sampled.Detach(world.Get());
}
