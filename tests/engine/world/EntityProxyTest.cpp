// The proxy entity of an animated physics system: its attachments come from
// its controller's skeleton while it stands for a controller, its sound
// layers are made once.
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/world/EntityProxy.h"
#include "engine/world/SoundAnimationEventLayers.h"
#include "tests/engine/physics/PhysicsSystemControllerScene.h"

class CEntityProxyTest : public CPhysicsSystemControllerScene
{
protected:
    void SetUp() override
    {
        CPhysicsSystemControllerScene::SetUp();
        World().AttachAgent(&m_agent);
    }
    void TearDown() override
    {
        World().DetachAgent(&m_agent);
        CPhysicsSystemControllerScene::TearDown();
    }
    CMoveAgent m_agent{5, 0};
};

TEST_F(CEntityProxyTest, AttachmentsComeFromTheControllersSkeleton)
{
    CPhysicsSystemController& controller = Place("animated", Vec3(1.0f, 2.0f, 0.0f));
    ASSERT_TRUE(controller.CreateSkeleton(AnimatedSystemTree(), Path("animated").c_str(), Vec3(1.0f, 2.0f, 0.0f),
                                          Quaternion::Identity(), false, false));
    CEntityProxy* root = controller.GetRootEntity();
    const int id = root->GetAttachmentTransformId(String("platform_top"));
    EXPECT_EQ(controller.GetSkeleton()->GetAttachmentTransformId(String("platform_top")), id);
    ASSERT_GE(id, 0);
    EXPECT_EQ(root->m_transformId, GTransformManager->GetParent(id));
    EXPECT_EQ(-1, root->GetAttachmentTransformId(String("handle")));
    EXPECT_EQ(&controller, root->GetPhysicsController());

    // Another kind stands for no controller and has no attachments.
    CEntityProxy other(1, &controller);
    EXPECT_EQ(nullptr, other.GetPhysicsController());
    EXPECT_EQ(-1, other.GetAttachmentTransformId(String("platform_top")));
    // A controller without a skeleton has none either.
    CPhysicsSystemController& bare = Place("crate", Vec3(-5.0f, 0.0f, 0.0f), 6);
    CEntityProxy plain(CEntityProxy::KIND_PHYSICS_SYSTEM_CONTROLLER, &bare);
    EXPECT_EQ(-1, plain.GetAttachmentTransformId(String("platform_top")));
}

TEST_F(CEntityProxyTest, SoundLayersAreMadeOnce)
{
    CEntityProxy proxy(CEntityProxy::KIND_PHYSICS_SYSTEM_CONTROLLER, nullptr);
    CSoundAnimationEventLayers* layers = proxy.GetSoundAnimationEventsLayer();
    ASSERT_NE(nullptr, layers);
    EXPECT_EQ(layers, proxy.GetSoundAnimationEventsLayer());
    EXPECT_EQ(uint32_t(CEntity::TYPE_PROXY), uint32_t(proxy.m_type));
}
